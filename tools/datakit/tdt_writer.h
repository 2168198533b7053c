#pragma once
// Writer of the .tdt text files: code page 949 lines ended by CR LF, as name and face-number
// tables (one entry a line), message texts (each entry's lines closed by "@") and message
// link tables ("%04x %04x %4d" a line). Texts are given in UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datakit/datakit.h"

namespace datakit {

// The code page 949 form of a UTF-8 text; false when a character has none.
bool utf8_to_cp949(std::string_view utf8, std::string& out);

// One entry a line. False when a text has no code page 949 form.
bool tdt_lines(const std::vector<std::string>& entries, Bytes& out);
// Each entry's lines (split at "\n"), the last one ended by "@": an entry that ends with a newline
// gets a line holding only "@".
bool tdt_messages(const std::vector<std::string>& entries, Bytes& out);

struct TdtLink {
    uint16_t message_id = 0;
    uint16_t second_id = 0;
    uint16_t text_index = 0;  // 1-based
};
Bytes tdt_links(const std::vector<TdtLink>& links);

}  // namespace datakit
