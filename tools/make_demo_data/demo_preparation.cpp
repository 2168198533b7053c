/*
 * Splices one give_item line per supplied item in before the talk script's last close command, or
 * at the end without one.
 */
#include "demo_preparation.h"

#include <string>

namespace demo {

const char* with_supplies(const char* talk_script) {
    // The returned pointer is into this string, so the next call replaces its text.
    static std::string script;
    script = talk_script;
    std::string gifts;
    for (unsigned char item : DEMO_SUPPLIED_ITEMS)
        gifts += "  give_item " + std::to_string(item) + "\n";
    const std::string::size_type at = script.rfind("  close ");
    script.insert(at == std::string::npos ? script.size() : at, gifts);
    return script.c_str();
}

}  // namespace demo
