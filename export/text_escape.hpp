// Text from the input (file names) on its way into XML or CSV: it can neither break the
// document nor a row.
//
// Interface summary:
//   valid_utf8(text)     the text with every byte that is not part of valid UTF-8, and every
//                        control character but tab, replaced by U+FFFD (XML 1.0 forbids them
//                        even escaped; a CSV reader decoding UTF-8 would stop at them)
//   xml_escaped(text)    valid_utf8, then & < > " ' as entities: for element text and
//                        attribute values alike
//   csv_field(text)      valid_utf8, then quoted with doubled quotes when it holds a comma,
//                        a quote, CR or LF (RFC 4180)
#pragma once

#include <string>
#include <string_view>

namespace exporter {

std::string valid_utf8(std::string_view text);
std::string xml_escaped(std::string_view text);
std::string csv_field(std::string_view text);

}  // namespace exporter
