#include "export/format.hpp"
namespace exporter {
namespace {
class SvgFormat : public Format {
  public:
    explicit SvgFormat(std::FILE* out) : out_(out) {}
    void add(const Source&, const Record&) override {}
    void finish() override { std::fputs("<svg/>\n", out_); }

  private:
    std::FILE* out_;
};
}  // namespace
std::unique_ptr<Format> make_svg(std::FILE* out, const Settings&) {
    return std::make_unique<SvgFormat>(out);
}
}  // namespace exporter
