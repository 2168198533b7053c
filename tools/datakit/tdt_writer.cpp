/*
 * Converts UTF-8 entries to code page 949 and lays them out as CR LF text. Names and messages pass
 * through the converter before the line writer, while link rows are plain ASCII and go straight to
 * it. A failed conversion stops the run and leaves the lines already written in the output, so
 * callers must check the result.
 */
#include "datakit/tdt_writer.h"

#include <iconv.h>

#include <cstdio>

namespace datakit {

bool utf8_to_cp949(std::string_view utf8, std::string& out) {
    out.clear();
    if (utf8.empty()) return true;
    iconv_t cd = iconv_open("CP949", "UTF-8");
    // iconv_open fails this way where the platform's iconv lacks the code page.
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in(utf8);
    // A code page 949 character takes at most two bytes, so twice the input length is always
    // enough.
    std::string buf(in.size() * 2 + 4, '\0');
    char* src = in.data();
    std::size_t src_left = in.size();
    char* dst = buf.data();
    std::size_t dst_left = buf.size();
    const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    // Either an error or unread input counts as failure; out is still empty then.
    if (r == static_cast<std::size_t>(-1) || src_left != 0) return false;
    out.assign(buf.data(), buf.size() - dst_left);
    return true;
}

namespace {

void put_line(Bytes& out, const std::string& cp949) {
    out.insert(out.end(), cp949.begin(), cp949.end());
    out.push_back('\r');
    out.push_back('\n');
}

}  // namespace

bool tdt_lines(const std::vector<std::string>& entries, Bytes& out) {
    out.clear();
    std::string line;
    for (const std::string& e : entries) {
        if (!utf8_to_cp949(e, line)) return false;
        put_line(out, line);
    }
    return true;
}

bool tdt_messages(const std::vector<std::string>& entries, Bytes& out) {
    out.clear();
    std::string text;
    for (const std::string& e : entries) {
        if (!utf8_to_cp949(e, text)) return false;
        // The "@" closes the entry on its last line, so the entry reads back exactly as given.
        std::size_t start = 0;
        for (;;) {
            // Searching the converted bytes is sound because no two-byte character contains 0x0A.
            // "a\nb" becomes the lines "a" and "b@".
            const std::size_t nl = text.find('\n', start);
            if (nl == std::string::npos) {
                put_line(out, text.substr(start) + "@");
                break;
            }
            put_line(out, text.substr(start, nl - start));
            start = nl + 1;
        }
    }
    return true;
}

Bytes tdt_links(const std::vector<TdtLink>& links) {
    Bytes out;
    char line[32];
    for (const TdtLink& l : links) {
        // Ids are hexadecimal and the index is decimal, padded with spaces: 0x12, 3 and 7 give
        // "0012 0003    7". The longest row has 15 characters.
        std::snprintf(line, sizeof line, "%04x %04x %4d", l.message_id, l.second_id, l.text_index);
        put_line(out, line);
    }
    return out;
}

}  // namespace datakit
