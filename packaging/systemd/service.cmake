# TRACEL20's logging as a systemd service, one per port: the template unit, its user and group
# (sysusers.d), the USB serial drivers loaded at boot (modules-load.d), and the maintainer
# scripts that make the user and tell systemd of the unit.
# Included before CPack, so that the scripts reach the package's control archive.
set(halvern_systemd ${CMAKE_SOURCE_DIR}/packaging/systemd)
install(FILES ${halvern_systemd}/halvern-log@.service DESTINATION lib/systemd/system)
install(FILES ${halvern_systemd}/halvern-tools.sysusers DESTINATION lib/sysusers.d
        RENAME halvern-tools.conf)
install(FILES ${halvern_systemd}/halvern-tools.modules-load DESTINATION lib/modules-load.d
        RENAME halvern-tools.conf)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${halvern_systemd}/postinst ${halvern_systemd}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
