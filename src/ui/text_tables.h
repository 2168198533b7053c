#pragma once
// The code page 949 text tables read from the .tdt files: character, class and troop names, face
// picture numbers, a scenario's message texts and the links from its message ids to them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// One owned heap copy of a NUL-terminated text, or no text.
class TextString {
public:
    // The text, or null.
    const char* text() const { return text_.get(); }

private:
    friend int text_string_assign(TextString& entry, const char* source);
    friend void text_string_clear(TextString& entry);
    std::unique_ptr<char[]> text_;
};

// Replaces the entry's text with a copy of the source; a null source leaves the entry empty and
// gives -1, else 0.
int text_string_assign(TextString& entry, const char* source);
void text_string_clear(TextString& entry);

constexpr int SYSTEM_TEXT_COUNT = 242;
// System message texts in code page 949; entries not filled in are empty texts.
extern const std::array<const char*, SYSTEM_TEXT_COUNT> system_texts;

template <std::size_t N>
using TextTable = std::array<TextString, N>;

// Row `row` of a table of texts; "" for a row past its end or one without a text.
template <typename Table>
const char* table_text(const Table& t, std::size_t row) {
    return row < t.size() && t[row].text() ? t[row].text() : "";
}

constexpr int MESSAGE_TEXT_COUNT = 500;
constexpr int CHARACTER_NAME_COUNT = 400;
constexpr int CLASS_NAME_COUNT = 300;
constexpr int TROOP_TYPE_NAME_COUNT = 200;
constexpr int FACE_ROWS = 150;
constexpr int FACE_COLUMNS = 50;
constexpr int FACE_FILES = 125;
constexpr int SPARE_TEXT_COUNT = 200;

extern TextTable<MESSAGE_TEXT_COUNT> message_texts;        // by text index - 1
extern TextTable<CHARACTER_NAME_COUNT> character_names;    // by character id
extern TextTable<CLASS_NAME_COUNT> class_names;            // by class code & 0x1fff
extern TextTable<TROOP_TYPE_NAME_COUNT> troop_type_names;  // by troop class code
extern TextTable<FACE_ROWS * FACE_COLUMNS> face_numbers;   // row * 50 + column
extern TextTable<SPARE_TEXT_COUNT> spare_texts;

// The line rule, in place: a TAB becomes a blank; "@" ends the line and the entry (0); a control
// byte or "%" ends the line (1); the end of the string gives 1.
int clean_text_line(char* line);

// Why a .tdt file cannot be used, or empty when it can: it holds no control byte other than TAB,
// CR and LF (an end-of-file mark 0x1A may end it), and each byte from 0x80 up has a second byte
// that is not one. The loaders below report such a file and read it as one that does not open.
std::string tdt_refusal(std::span<const uint8_t> bytes);
// Whether the last line of a non-empty .tdt file has no line end: it is read, but the file may
// have been cut short, and the loaders tell the player so.
bool tdt_last_line_open(std::span<const uint8_t> bytes);

// One name a line into the table from entry 0; -1 when the file does not open (the table is left
// as it was), else 0.
int load_sname_table(const char* path);
int load_cname_table(const char* path);
int load_yname_table(const char* path);
// Clears spare_texts, then loads it as the name tables.
int load_spare_table(const char* path);
// Fills rows 0..124 of face_numbers from "tdt\\fidx\\face%03d.tdt"; 125.
int load_face_texts();
// Clears and fills message_texts: joined lines, each entry ended by a line with "@"; -1 when the
// file does not open.
int fm_text_load(const char* path);

// One row of the message link table.
struct TextLink {
    uint16_t message_id;  // the id by which the scenario script names the message
    uint16_t second_id;
    uint16_t text_index;  // 1-based index of the message text; also names its voice clip
};
static_assert(sizeof(TextLink) == 6);

constexpr int TEXT_LINK_COUNT = 500;
extern TextLink text_links[TEXT_LINK_COUNT];

void text_link_set(TextLink& record, uint16_t id, uint16_t second_id, uint16_t text_index);
// The three values of a "%4x %4x %4d" line; fields the line does not hold are 0.
void text_link_parse(TextLink& record, const char* line);
// Clears text_links, then one record a line; -1 when the file does not open.
int load_text_links(const char* path);

// The first row whose message id equals link_id, or -1.
int find_text_link(uint16_t link_id);
// Empties message_text, copies in the text the row names (when it names a loaded one) and
// returns message_text.
char* text_link_text(int row);

// Holds the longest message entry and its terminator.
constexpr std::size_t MESSAGE_TEXT_SIZE = 3000;
// The code page 949 text of the message being shown.
extern char message_text[MESSAGE_TEXT_SIZE];
