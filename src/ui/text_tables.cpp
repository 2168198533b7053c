#include "ui/text_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/game_log.h"
#include "platform/byte_reader.h"
#include "platform/data_report.h"
#include "platform/files.h"

constinit const std::array<const char*, SYSTEM_TEXT_COUNT> system_texts = [] {
    std::array<const char*, SYSTEM_TEXT_COUNT> t{};
    t.fill("");
    // "마법"
    t[1] = "\xb8\xb6\xb9\xfd";
    // "스킬"
    t[4] = "\xbd\xba\xc5\xb3";
    // "소환"
    t[5] = "\xbc\xd2\xc8\xaf";
    t[8] = "\xc5\xeb\xbb\xf3";                                           // "통상"
    t[9] = "\xb0\xed\xbc\xd3";                                           // "고속"
    t[10] = "\xb9\xe6\xbe\xee";                                          // "방어"
    t[43] = "\xb8\xb8\xc1\xb7\xc7\xcf\xbd\xca\xb4\xcf\xb1\xee\xa3\xbf";  // "만족하십니까？"
    t[44] = "\xbf\xb9";                                                  // "예"
    t[45] = "\xbe\xc6\xb4\xcf\xbf\xc0";                                  // "아니오"
    // "마법을 기억하고 있지 않습니다！"
    t[53] =
        "\xb8\xb6\xb9\xfd\xc0\xbb \xb1\xe2\xbe\xef\xc7\xcf\xb0\xed \xc0\xd6\xc1\xf6 "
        "\xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9\xa3\xa1";
    // "ＭＰ가 부족합니다！"
    t[55] = "\xa3\xcd\xa3\xd0\xb0\xa1 \xba\xce\xc1\xb7\xc7\xd5\xb4\xcf\xb4\xd9\xa3\xa1";
    t[56] = "\xc4\xa1\xb7\xe1\xc7\xd5\xb4\xcf\xb4\xd9\xa3\xae";  // "치료합니다．"
    // "사용 시간을 기다립니다"
    t[58] = "\xbb\xe7\xbf\xeb \xbd\xc3\xb0\xa3\xc0\xbb \xb1\xe2\xb4\xd9\xb8\xb3\xb4\xcf\xb4\xd9";
    t[65] =
        "\xbe\xc6\xc0\xcc\xc5\xdb \xb0\xa1\xb5\xe6\xc7\xd5\xb4\xcf\xb4\xd9";  // "아이템 가득합니다"
    t[67] = "\xbc\xd2\xc8\xaf\xb8\xb6\xbc\xf6";                               // "소환마수"
    // "혼란중 일때 명령을 할 수 없습니다．"
    t[75] =
        "\xc8\xa5\xb6\xf5\xc1\xdf \xc0\xcf\xb6\xa7 \xb8\xed\xb7\xc9\xc0\xbb \xc7\xd2 \xbc\xf6 "
        "\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9\xa3\xae";
    // "수면중 일때 명령을 할 수 없습니다．"
    t[76] =
        "\xbc\xf6\xb8\xe9\xc1\xdf \xc0\xcf\xb6\xa7 \xb8\xed\xb7\xc9\xc0\xbb \xc7\xd2 \xbc\xf6 "
        "\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9\xa3\xae";
    // "봉인되어 있습니다．"
    t[79] = "\xba\xc0\xc0\xce\xb5\xc7\xbe\xee \xc0\xd6\xbd\xc0\xb4\xcf\xb4\xd9\xa3\xae";
    t[93] = "\xc4\xa1\xb7\xe1\xc0\xbb \xb1\xd7\xb8\xb8\xb5\xd0\xb4\xd9";  // "치료을 그만둔다"
    // "스킬을 습득하지 않았습니다！"
    t[94] =
        "\xbd\xba\xc5\xb3\xc0\xbb \xbd\xc0\xb5\xe6\xc7\xcf\xc1\xf6 "
        "\xbe\xca\xbe\xd2\xbd\xc0\xb4\xcf\xb4\xd9\xa3\xa1";
    // "사용 아이템이 없습니다！"
    t[95] =
        "\xbb\xe7\xbf\xeb \xbe\xc6\xc0\xcc\xc5\xdb\xc0\xcc "
        "\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9\xa3\xa1";
    t[97] = "\xa1\xe0";   // "□"
    t[98] = "\xa6\xa2";   // "│"
    t[99] = "\xa6\xa1";   // "─"
    t[100] = "\xa1\xac";  // "＼"
    t[101] = "\xa3\xaf";  // "／"
    // "강제배치입니다．"
    t[103] = "\xb0\xad\xc1\xa6\xb9\xe8\xc4\xa1\xc0\xd4\xb4\xcf\xb4\xd9\xa3\xae";
    // "빈용량이 부족합니다．"
    t[106] = "\xba\xf3\xbf\xeb\xb7\xae\xc0\xcc \xba\xce\xc1\xb7\xc7\xd5\xb4\xcf\xb4\xd9\xa3\xae";
    // "장비 사용할 수 없습니다．"
    t[119] =
        "\xc0\xe5\xba\xf1 \xbb\xe7\xbf\xeb\xc7\xd2 \xbc\xf6 "
        "\xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9\xa3\xae";
    // "이미 장비하고 있습니다．"
    t[130] =
        "\xc0\xcc\xb9\xcc \xc0\xe5\xba\xf1\xc7\xcf\xb0\xed "
        "\xc0\xd6\xbd\xc0\xb4\xcf\xb4\xd9\xa3\xae";
    t[146] = "\xc3\xb3\xb8\xae\xc1\xdf";  // "처리중"
    // "용병"
    t[148] = "\xbf\xeb\xba\xb4";
    // "이동지 지정을 취소합니다．"
    t[149] =
        "\xc0\xcc\xb5\xbf\xc1\xf6 \xc1\xf6\xc1\xa4\xc0\xbb "
        "\xc3\xeb\xbc\xd2\xc7\xd5\xb4\xcf\xb4\xd9\xa3\xae";
    t[154] = "\xb4\xe7\xbd\xc5\xc0\xc7 \xc0\xcc\xb8\xa7\xc0\xba\xa3\xbf";  // "당신의 이름은？"
    t[193] = "\xa3\xc1\xa3\xab";                                           // "Ａ＋"
    t[194] = "\xa3\xc4\xa3\xab";                                           // "Ｄ＋"
    t[231] = "\xb9\xe8\xc4\xa1\xc1\xdf \xc0\xd4\xb4\xcf\xb4\xd9";          // "배치중 입니다"
    // "아이템을 사용할 수 있습니다．"
    t[233] =
        "\xbe\xc6\xc0\xcc\xc5\xdb\xc0\xbb \xbb\xe7\xbf\xeb\xc7\xd2 \xbc\xf6 "
        "\xc0\xd6\xbd\xc0\xb4\xcf\xb4\xd9\xa3\xae";
    // "아이템 사용을 취소 하겠습니까？"
    t[234] =
        "\xbe\xc6\xc0\xcc\xc5\xdb \xbb\xe7\xbf\xeb\xc0\xbb \xc3\xeb\xbc\xd2 "
        "\xc7\xcf\xb0\xda\xbd\xc0\xb4\xcf\xb1\xee\xa3\xbf";
    t[235] = "\xc3\xd6\xc1\xbe\xa3\xcc\xa3\xd6";  // "최종ＬＶ"
    t[236] = "\xb0\xdd\xc6\xc4\xbc\xf6";          // "격파수"
    t[237] = "\xc5\xf0\xb0\xa2\xbc\xf6";          // "퇴각수"
    t[239] =
        "\xb9\xf6\xbc\xad\xc5\xa9\xc1\xdf \xc0\xd4\xb4\xcf\xb4\xd9\xa3\xa1";  // "버서크중 입니다！"
    // "현재 지배하의 마수를 퇴각시킵니다"
    t[241] =
        "\xc7\xf6\xc0\xe7 \xc1\xf6\xb9\xe8\xc7\xcf\xc0\xc7 \xb8\xb6\xbc\xf6\xb8\xa6 "
        "\xc5\xf0\xb0\xa2\xbd\xc3\xc5\xb5\xb4\xcf\xb4\xd9";

    // The terrain kinds' names, in the order of the move cost and terrain bonus tables, and
    // the combat forecast's texts.
    t[199] = "\xc6\xf2\xc1\xf6";  // "평지"
    t[200] = "\xc3\xca\xbf\xf8";  // "초원"
    t[201] = "\xb5\xb5\xb7\xce";  // "도로"
    t[202] = "\xbd\xa3";          // "숲"
    t[203] = "\xb9\xd0\xb8\xb2";  // "밀림"
    t[204] = "\xb4\xd9\xb8\xae";  // "다리"
    t[205] = "\xb9\xd9\xb4\xda";  // "바닥"
    t[206] = "\xbf\xe4\xbb\xf5";  // "요새"
    t[207] = "\xbe\xf0\xb4\xf6";  // "언덕"
    t[208] = "\xb8\xf0\xb7\xa1";  // "모래"
    t[209] = "\xc8\xb2\xbe\xdf";  // "황야"
    t[210] = "\xbc\xba\xc3\xa4";  // "성채"
    t[211] = "\xbf\xa9\xbf\xef";  // "여울"
    t[212] = "\xc7\xcf\xc3\xb5";  // "하천"
    t[213] = "\xb9\xd9\xb4\xd9";  // "바다"
    t[214] = "\xbb\xea\xbe\xc7";  // "산악"
    t[215] = "\xbc\xb3\xbf\xf8";  // "설원"
    t[216] = "\xbd\xc0\xc1\xf6";  // "습지"
    t[217] = "\xc6\xf3\xc7\xe3";  // "폐허"
    t[218] = "\xb5\xbf\xb1\xbc";  // "동굴"
    t[219] = "\xb9\xd9\xc0\xa7";  // "바위"
    t[220] = "\xb8\xb6\xc0\xbb";  // "마을"
    t[221] = "\xb0\xa9\xc6\xc7";  // "갑판"
    t[222] = "\xbf\xeb\xbe\xcf";  // "용암"
    t[223] = "\xba\xf9\xc6\xc7";  // "빙판"
    t[224] = "\xc0\xfd\xba\xae";  // "절벽"
    t[225] = "\xbc\xba\xba\xae";  // "성벽"
    t[226] = "\xbd\xc9\xbf\xac";  // "심연"
    t[227] =
        "\xb0\xf8\xb0\xdd\xb8\xf1\xc7\xa5\xb8\xa6 \xbc\xb1\xc5\xc3\xc7\xd8 "
        "\xc1\xd6\xbd\xca\xbd\xc3\xbf\xc0";  // "공격목표를 선택해 주십시오"
    t[228] = "\xb0\xf8\xb0\xdd\xc7\xcf\xc1\xf6 \xbe\xca\xc0\xbd";  // "공격하지 않음"
    // "미배치 지휘관이 있습니다！"
    t[161] =
        "\xb9\xcc\xb9\xe8\xc4\xa1 \xc1\xf6\xc8\xd6\xb0\xfc\xc0\xcc "
        "\xc0\xd6\xbd\xc0\xb4\xcf\xb4\xd9\xa3\xa1";
    // "염"
    t[162] = "\xbf\xb0";
    // "냉"
    t[163] = "\xb3\xc3";
    // "지"
    t[164] = "\xc1\xf6";
    // "풍"
    t[165] = "\xc7\xb3";
    // "뢰"
    t[166] = "\xb7\xda";
    // "성"
    t[167] = "\xbc\xba";
    // "정"
    t[168] = "\xc1\xa4";
    // "마법내성"
    t[169] = "\xb8\xb6\xb9\xfd\xb3\xbb\xbc\xba";
    // "용병마법내성"
    t[170] = "\xbf\xeb\xba\xb4\xb8\xb6\xb9\xfd\xb3\xbb\xbc\xba";
    return t;
}();

TextTable<MESSAGE_TEXT_COUNT> message_texts;
TextTable<CHARACTER_NAME_COUNT> character_names;
TextTable<CLASS_NAME_COUNT> class_names;
TextTable<TROOP_TYPE_NAME_COUNT> troop_type_names;
TextTable<FACE_ROWS * FACE_COLUMNS> face_numbers;
TextTable<SPARE_TEXT_COUNT> spare_texts;
TextLink text_links[TEXT_LINK_COUNT];
char message_text[MESSAGE_TEXT_SIZE];

int text_string_assign(TextString& entry, const char* source) {
    text_string_clear(entry);
    if (!source) return -1;
    const std::size_t n = std::strlen(source) + 1;
    entry.text_ = std::make_unique<char[]>(n);
    std::memcpy(entry.text_.get(), source, n);
    return 0;
}

void text_string_clear(TextString& entry) { entry.text_.reset(); }

int clean_text_line(char* line) {
    for (unsigned char* p = reinterpret_cast<unsigned char*>(line); *p; ++p) {
        if (*p == '\t') {
            *p = ' ';
            log_string("ma text- TAB detected.\n");
        } else if (*p == '@') {
            *p = 0;
            return 0;
        } else if (*p < 32 || *p == '%') {
            *p = 0;
            return 1;
        }
    }
    return 1;
}

std::string tdt_refusal(std::span<const uint8_t> bytes) {
    std::size_t end = bytes.size();
    if (end > 0 && bytes[end - 1] == 0x1A) --end;  // an end-of-file mark
    auto control = [](uint8_t c) { return c < 0x20 || c == 0x7F; };
    for (std::size_t i = 0; i < end; ++i) {
        if (bytes[i] >= 0x80) {  // the first byte of a pair, as the lines are cut
            if (i + 1 == end) return "cut short (it ends inside a character)";
            if (!control(bytes[++i])) continue;
        } else if (!control(bytes[i]) || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n') {
            continue;
        }
        return "not a code page 949 text (byte " + std::to_string(i) + " is " +
               std::to_string(bytes[i]) + ")";
    }
    return {};
}

bool tdt_last_line_open(std::span<const uint8_t> bytes) {
    std::size_t end = bytes.size();
    if (end > 0 && bytes[end - 1] == 0x1A) --end;
    return end > 0 && bytes[end - 1] != '\n';
}

namespace {

constexpr int LINE_BUFFER = 3000;
constexpr int LINK_LINE_BUFFER = 300;

// The lines of a text file read whole.
class LineReader {
public:
    explicit LineReader(std::span<const uint8_t> bytes) : in_(bytes) {}

    // One line of at most size - 1 bytes, newline kept, zero-terminated; false at the end of the
    // file. One line as the original platform's text mode reads it: a CR before the LF is dropped.
    bool read_line(char* buf, int size) {
        if (in_.at_end() || size < 2) return false;
        int n = 0;
        while (n < size - 1 && !in_.at_end()) {
            const char c = static_cast<char>(in_.u8());
            buf[n++] = c;
            if (c == '\n') break;
        }
        buf[n] = 0;
        std::size_t len = std::strlen(buf);
        if (len >= 2 && buf[len - 2] == '\r' && buf[len - 1] == '\n') {
            buf[len - 2] = '\n';
            buf[len - 1] = 0;
        } else if (len >= 1 && buf[len - 1] == '\r' && !in_.at_end()) {
            // The buffer filled up on the CR: its LF belongs to this line.
            if (in_.data()[in_.pos()] == '\n') {
                in_.skip(1);
                buf[len - 1] = '\n';
            }
        }
        return true;
    }

private:
    plat::ByteReader in_;
};

// A text file the tables cannot use is reported and read as one that does not open; one whose
// last line has no line end is read, and the player told.
std::optional<std::vector<uint8_t>> read_text_file(const char* path) {
    auto bytes = plat::read_data_file(path ? path : "");
    if (!bytes) return bytes;
    const std::string refusal = tdt_refusal(*bytes);
    if (!refusal.empty()) {
        plat::report_data_file(path, refusal);
        return std::nullopt;
    }
    if (tdt_last_line_open(*bytes))
        plat::report_data_file(path, "its last line has no line end (the file may be cut short)");
    return bytes;
}

// One line an entry into table[first .. first + count).
int load_lines(const char* path, TextString* table, std::size_t first, std::size_t count) {
    const auto bytes = read_text_file(path);
    if (!bytes) return -1;
    LineReader f(*bytes);
    char line[LINE_BUFFER];
    for (std::size_t i = 0; i < count && f.read_line(line, sizeof line); ++i) {
        clean_text_line(line);
        text_string_assign(table[first + i], line);
    }
    return 0;
}

template <std::size_t N>
void clear_table(TextTable<N>& table) {
    for (TextString& t : table) text_string_clear(t);
}

}  // namespace

int load_sname_table(const char* path) {
    return load_lines(path, character_names.data(), 0, character_names.size());
}

int load_cname_table(const char* path) {
    return load_lines(path, class_names.data(), 0, class_names.size());
}

int load_yname_table(const char* path) {
    return load_lines(path, troop_type_names.data(), 0, troop_type_names.size());
}

int load_spare_table(const char* path) {
    clear_table(spare_texts);
    return load_lines(path, spare_texts.data(), 0, spare_texts.size());
}

int load_face_texts() {
    char path[64];
    for (int n = 0; n < FACE_FILES; ++n) {
        std::snprintf(path, sizeof path, "tdt\\fidx\\face%03d.tdt", n);
        load_lines(path, face_numbers.data(), static_cast<std::size_t>(n) * FACE_COLUMNS,
                   FACE_COLUMNS);
    }
    return FACE_FILES;
}

int fm_text_load(const char* path) {
    log_string("fm_text_load in\n");
    clear_table(message_texts);
    const auto bytes = read_text_file(path);
    if (!bytes) return -1;
    LineReader f(*bytes);
    char line[LINE_BUFFER];
    char entry[MESSAGE_TEXT_SIZE];
    std::size_t len = 0;
    int stored = 0;
    // An entry longer than the buffer keeps what fits; the rest of it up to its "@" is dropped.
    // A cut never splits a two-byte character: its lead byte alone would take the terminator as
    // its second byte.
    auto append = [&](const char* s) {
        const std::size_t whole = std::strlen(s);
        std::size_t n = std::min(whole, sizeof entry - 1 - len);
        if (n < whole) {
            std::size_t i = 0;
            while (i < n) {
                const std::size_t step = static_cast<uint8_t>(s[i]) >= 0x80 ? 2 : 1;
                if (i + step > n) break;
                i += step;
            }
            n = i;
        }
        std::memcpy(entry + len, s, n);
        len += n;
        entry[len] = 0;
    };
    entry[0] = 0;
    while (stored < MESSAGE_TEXT_COUNT && f.read_line(line, sizeof line)) {
        const int goes_on = clean_text_line(line);
        if (line[0]) append(line);
        if (goes_on) {
            append("\n");
        } else {
            text_string_assign(message_texts[stored++], entry);
            len = 0;
            entry[0] = 0;
        }
    }
    log_string("fm_text_load out\n");
    return 0;
}

void text_link_set(TextLink& record, uint16_t id, uint16_t second_id, uint16_t text_index) {
    record.message_id = id;
    record.second_id = second_id;
    record.text_index = text_index;
}

void text_link_parse(TextLink& record, const char* line) {
    unsigned id = 0;
    unsigned second = 0;
    int index = 0;
    std::sscanf(line, "%4x %4x %4d", &id, &second, &index);
    text_link_set(record, static_cast<uint16_t>(id), static_cast<uint16_t>(second),
                  static_cast<uint16_t>(index));
}

int load_text_links(const char* path) {
    std::memset(text_links, 0, sizeof text_links);
    const auto bytes = read_text_file(path);
    if (!bytes) return -1;
    LineReader f(*bytes);
    char line[LINK_LINE_BUFFER];
    for (int row = 0; row < TEXT_LINK_COUNT && f.read_line(line, sizeof line); ++row) {
        clean_text_line(line);
        text_link_parse(text_links[row], line);
    }
    return 0;
}

int find_text_link(uint16_t link_id) {
    for (int row = 0; row < TEXT_LINK_COUNT; ++row)
        if (text_links[row].message_id == link_id) return row;
    return -1;
}

char* text_link_text(int row) {
    message_text[0] = 0;
    if (row < 0 || row >= TEXT_LINK_COUNT) return message_text;
    const int t = text_links[row].text_index;
    if (t < 1 || t > MESSAGE_TEXT_COUNT) return message_text;
    const char* text = message_texts[t - 1].text();
    if (!text) return message_text;
    std::strncpy(message_text, text, MESSAGE_TEXT_SIZE - 1);
    message_text[MESSAGE_TEXT_SIZE - 1] = 0;
    return message_text;
}
