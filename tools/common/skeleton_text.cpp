/*
 * Turns numbers, colours and points into the fixed forms a skeleton document uses, and prints the
 * document with its nesting opened only as far as is useful to read. PrintSkeleton works on the
 * order the JSON object keeps, so equal documents give equal text.
 */
#include "tools/common/skeleton_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace ink::tools {

double Round3(double v) {
  const double r = std::round(v * 1000.0) / 1000.0;
  // -0.0004 rounds to -0.0, which compares equal to 0 and so leaves as plain 0.0.
  return r == 0 ? 0.0 : r;  // no "-0"
}

std::string HexColor(engine::Color c) {
  // Clamping first keeps every channel within two hex digits; 0.5 becomes 127.5, rounded to 128,
  // printed as 80.
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[16];
  // Opacity is judged after rounding: an alpha of 0.999 gives 255 and is written without its alpha
  // digits.
  if (byte(c.a) == 255)
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  else
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buf;
}

OrderedJson Point(engine::Vec2 p) { return OrderedJson::array({Round3(p.x), Round3(p.y)}); }

std::string PrintSkeleton(const OrderedJson& skeleton) {
  std::ostringstream out;
  out << "{\n";
  bool firstTop = true;
  for (auto it = skeleton.begin(); it != skeleton.end(); ++it) {
    if (!firstTop) out << ",\n";
    firstTop = false;
    // Wrapping the key in a JSON value lets dump quote and escape it.
    out << "  " << OrderedJson(it.key()).dump() << ": ";
    if (it.value().is_array()) {
      out << "[\n";
      for (size_t i = 0; i < it.value().size(); ++i)
        out << "    " << it.value()[i].dump() << (i + 1 < it.value().size() ? ",\n" : "\n");
      out << "  ]";
    } else if (it.key() == "animations") {
      out << "{\n";
      bool firstAnim = true;
      for (auto a = it.value().begin(); a != it.value().end(); ++a) {
        if (!firstAnim) out << ",\n";
        firstAnim = false;
        out << "    " << OrderedJson(a.key()).dump() << ": {\n";
        bool firstField = true;
        for (auto fld = a.value().begin(); fld != a.value().end(); ++fld) {
          if (!firstField) out << ",\n";
          firstField = false;
          out << "      " << OrderedJson(fld.key()).dump() << ": ";
          // An object field gets one line per entry, each with its whole value; a plain field,
          // such as a number, stays on its own line.
          if (fld.value().is_object()) {
            out << "{\n";
            bool firstEntry = true;
            for (auto e = fld.value().begin(); e != fld.value().end(); ++e) {
              if (!firstEntry) out << ",\n";
              firstEntry = false;
              out << "        " << OrderedJson(e.key()).dump() << ": " << e.value().dump();
            }
            out << "\n      }";
          } else {
            out << fld.value().dump();
          }
        }
        out << "\n    }";
      }
      out << "\n  }";
    } else {
      out << it.value().dump();
    }
  }
  out << "\n}\n";
  return out.str();
}

}  // namespace ink::tools
