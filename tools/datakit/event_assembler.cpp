#include "datakit/event_assembler.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace datakit {

namespace {

// Operand layouts, one letter per operand:
//   b byte, w be16 word, p pad byte (not in the text), 1 the constant byte 1 (not in the text),
//   j a jump word naming a label, N a count byte followed by that many words,
//   K a count byte whose low seven bits give the number of words that follow,
//   B a block: count byte, mode byte, then count words.
struct OpInfo {
    const char* name;
    int code;
    const char* layout;
};

constexpr OpInfo CONDITIONS[] = {
    {"always", 0, "p"},  {"turn", 1, "b"},        {"gone", 2, "N"},
    {"fight", 3, "pBB"}, {"all_in", 4, "bbN"},    {"any_in", 5, "bbN"},
    {"near", 6, "bww"},  {"strength", 7, "bwbb"}, {"spell", 8, "bbbw"},
};

constexpr OpInfo ACTIONS[] = {
    {"enter_at", 0, "bw"},
    {"enter_all_at", 1, "bw"},
    {"enter_at_b", 2, "bw"},
    {"revive_at", 3, "bw"},
    {"leader_enter", 4, "pw"},
    {"unit_enter", 5, "pw"},
    {"leader_enter_b", 6, "pw"},
    {"soldiers_enter", 7, "pw"},
    {"unit_leave", 8, "pw"},
    {"soldiers_leave", 9, "pw"},
    {"exchange", 10, "pww"},
    {"msg", 11, "bbbwbbw"},
    {"ask", 12, "bbbwbbwjj"},
    {"choose2", 13, "bbbwbbwjj"},
    {"choose3", 14, "bbbwbbwjjj"},
    {"choose4", 15, "bbbwbbwjjjj"},
    {"choose5", 16, "bbbwbbwjjjjj"},
    {"close", 17, "b"},
    {"fade", 18, "bbb"},
    {"fade_distance", 19, "bww"},
    {"cursor", 20, "b"},
    {"camera", 21, "bwbb"},
    {"view_follow", 22, "b"},
    {"wait", 23, "b"},
    {"banner", 24, "pw"},
    {"scenario_banner", 25, "p"},
    {"map", 26, "b"},
    {"name_entry", 27, "p"},
    {"story_name", 28, "p"},
    {"wide_lines", 29, "b"},
    {"follow_animate", 30, "b"},
    {"victory", 31, "bww"},
    {"defeat", 32, "p"},
    {"clear_data", 33, "p"},
    {"music", 34, "b"},
    {"flag", 35, "bw"},
    {"game_flag", 36, "bw"},
    {"class_path", 37, "bbp"},
    {"param", 38, "bww"},
    {"goal_unit", 39, "pwbb"},
    {"goal_point", 40, "bw"},
    {"goal_clear2", 41, "pw"},
    {"goal_clear1", 42, "pw"},
    {"ai_bit4", 43, "bw"},
    {"face", 44, "bww"},
    {"move_dir", 45, "bbbwbb"},
    {"move_to", 46, "pwbbbb"},
    {"reserved47", 47, "ppppppp"},
    {"wait_unit", 48, "pw"},
    {"lie", 49, "pw"},
    {"destroy_all", 50, "p"},
    {"destroy", 50, "1w"},
    {"alive", 51, "Kjj"},
    {"if_flag", 52, "pwjj"},
    {"if_game_flag", 53, "pwjj"},
    {"if_unnamed", 54, "pjj"},
    {"if_player", 55, "pwjj"},
    {"reserved56", 56, "ppppppppp"},
    {"if_var_ge", 57, "bwjj"},
    {"if_item", 58, "bjj"},
    {"if_defeater", 59, "pwwjj"},
    {"reserved60", 60, "ppppppp"},
    {"goto", 61, "pj"},
    {"call", 62, "b"},
    {"ret", 63, ""},
    {"jump_sub", 64, "b"},
    {"ai_bit2", 65, "bw"},
    {"hero_setup", 66, "pjj"},
    {"give_item", 67, "bpppp"},
    {"money", 68, "pw"},
    {"move_cut", 69, "bw"},
    {"var", 70, "bbb"},
    {"if_var_eq", 71, "bwjj"},
    {"random", 72, "b"},
    {"if_equipped", 73, "bwjj"},
    {"if_hero_value", 74, "bwjj"},
    {"cast_at_unit", 75, "bww"},
    {"cast_at_point", 76, "bwbp"},
    {"plan_cast_unit", 77, "bww"},
    {"plan_cast_point", 78, "bwbp"},
    {"teleport", 79, "bwbp"},
    {"victory_text", 80, "b"},
    {"defeat_text", 81, "b"},
    {"replace_item", 82, "bbp"},
    {"if_money", 83, "bwjj"},
    {"army_status", 84, "bw"},
    {"sound", 85, "bw"},
    {"map_object", 86, "b"},
    {"if_taken", 87, "pwjj"},
    {"nop88", 88, "b"},
    {"battle_music", 89, "b"},
    {"if_kills", 90, "bwjj"},
    {"if_never_down", 91, "pwjj"},
    {"status_sheet", 92, "pw"},
    {"shake", 93, "bbb"},
    {"unit_anim", 94, "bbbbbw"},
    {"hide", 95, "pw"},
    {"show", 96, "pw"},
    {"object_anim", 97, "bbbbbbb"},
    {"marker", 98, "b"},
    {"terrain_spread", 99, "p"},
    {"terrain_check", 100, "p"},
    {"priority", 101, "b"},
    {"end", 255, ""},
};

const OpInfo* find_op(const std::string& name, bool condition) {
    if (condition) {
        for (const OpInfo& o : CONDITIONS)
            if (name == o.name) return &o;
    } else {
        for (const OpInfo& o : ACTIONS)
            if (name == o.name) return &o;
    }
    return nullptr;
}

bool parse_number(const std::string& t, long* v) {
    if (t.empty()) return false;
    char* end = nullptr;
    *v = std::strtol(t.c_str(), &end, 0);
    return end != nullptr && *end == '\0';
}

// One block being assembled: an event or a subroutine, with its labels and the jump words that
// still need them.
struct Block {
    Bytes bytes;
    std::map<std::string, std::size_t> labels;
    std::vector<std::pair<std::size_t, std::string>> fixups;  // word position, label
    std::vector<int> fixup_lines;
    bool is_event = false;
    bool has_condition = false;
    std::vector<int> triggers;
    int sub = -1;
};

class Assembler {
public:
    bool run(const std::string& text, EventDataDesc* out, std::string* error) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++line_no_;
            if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            std::istringstream ls(line);
            std::vector<std::string> tokens;
            for (std::string t; ls >> t;) tokens.push_back(t);
            if (tokens.empty()) continue;
            if (!statement(tokens)) return fail(error);
        }
        if (!close_block()) return fail(error);
        *out = std::move(out_);
        return true;
    }

private:
    bool fail(std::string* error) {
        if (error) *error = "line " + std::to_string(line_no_) + ": " + message_;
        return false;
    }
    bool bad(const std::string& m) {
        message_ = m;
        return false;
    }

    bool statement(const std::vector<std::string>& t) {
        const std::string& head = t[0];
        if (head.size() > 1 && head.back() == ':' && t.size() == 1) {
            if (!open_) return bad("label outside an event or subroutine");
            const std::string name = head.substr(0, head.size() - 1);
            if (!block_.labels.emplace(name, block_.bytes.size()).second)
                return bad("label defined twice: " + name);
            return true;
        }
        long v = 0;
        if (head == "base") {
            if (t.size() != 2 || !parse_number(t[1], &v)) return bad("base takes a number");
            out_.message_base = static_cast<uint32_t>(v);
            return true;
        }
        if (head == "condtexts") {
            for (std::size_t i = 1; i < t.size(); ++i) {
                if (!parse_number(t[i], &v)) return bad("condtexts takes numbers");
                out_.cond_text_ids.push_back(static_cast<uint16_t>(v));
            }
            return true;
        }
        if (head == "event") return event(t);
        if (head == "sub") {
            if (!close_block()) return false;
            if (t.size() != 2 || !parse_number(t[1], &v) || v < 0 || v > 255)
                return bad("sub takes a number 0..255");
            block_ = Block{};
            block_.sub = static_cast<int>(v);
            open_ = true;
            return true;
        }
        if (!open_) return bad("statement outside an event or subroutine: " + head);
        if (head == "db" || head == "dw") {
            for (std::size_t i = 1; i < t.size(); ++i) {
                if (!parse_number(t[i], &v)) return bad("raw values must be numbers");
                if (head == "db")
                    block_.bytes.push_back(static_cast<uint8_t>(v));
                else
                    append_be16(block_.bytes, static_cast<uint16_t>(v));
            }
            return true;
        }
        if (head == "op") {
            if (t.size() != 2 || !parse_number(t[1], &v)) return bad("op takes a number");
            block_.bytes.push_back(static_cast<uint8_t>(v));
            return true;
        }
        const bool condition = block_.is_event && !block_.has_condition;
        const OpInfo* op = find_op(head, condition);
        if (op == nullptr)
            return bad(std::string(condition ? "unknown condition: " : "unknown action: ") + head);
        block_.has_condition = true;
        block_.bytes.push_back(static_cast<uint8_t>(op->code));
        return operands(*op, t);
    }

    bool event(const std::vector<std::string>& t) {
        if (!close_block()) return false;
        long v = 0;
        if (t.size() < 2 || !parse_number(t[1], &v)) return bad("event takes a number");
        block_ = Block{};
        block_.is_event = true;
        append_be16(block_.bytes, static_cast<uint16_t>(v));
        std::size_t i = 2;
        if (i < t.size()) {
            if (t[i] != "trigger") return bad("expected 'trigger' after the event number");
            for (++i; i < t.size(); ++i) {
                if (!parse_number(t[i], &v) || v < 0 || v > 11) return bad("triggers are 0..11");
                block_.triggers.push_back(static_cast<int>(v));
            }
        }
        open_ = true;
        return true;
    }

    bool operands(const OpInfo& op, const std::vector<std::string>& t) {
        std::size_t next = 1;
        auto take = [&](long* v) -> bool {
            if (next >= t.size()) return bad(std::string("too few operands for ") + op.name);
            if (!parse_number(t[next], v)) return bad("not a number: " + t[next]);
            ++next;
            return true;
        };
        long v = 0;
        for (const char* l = op.layout; *l; ++l) {
            switch (*l) {
            case 'p': block_.bytes.push_back(0); break;
            case '1': block_.bytes.push_back(1); break;
            case 'b':
                if (!take(&v)) return false;
                block_.bytes.push_back(static_cast<uint8_t>(v));
                break;
            case 'w':
                if (!take(&v)) return false;
                append_be16(block_.bytes, static_cast<uint16_t>(v));
                break;
            case 'j':
                if (next >= t.size()) return bad(std::string("too few labels for ") + op.name);
                if (parse_number(t[next], &v)) {
                    append_be16(block_.bytes, static_cast<uint16_t>(v));
                } else {
                    block_.fixups.emplace_back(block_.bytes.size(), t[next]);
                    block_.fixup_lines.push_back(line_no_);
                    append_be16(block_.bytes, 0);
                }
                ++next;
                break;
            case 'N':
            case 'K':
            case 'B': {
                if (!take(&v)) return false;
                block_.bytes.push_back(static_cast<uint8_t>(v));
                const long n = *l == 'K' ? (v & 0x7F) : v;
                if (*l == 'B') {
                    long mode = 0;
                    if (!take(&mode)) return false;
                    block_.bytes.push_back(static_cast<uint8_t>(mode));
                }
                for (long i = 0; i < n; ++i) {
                    long w = 0;
                    if (!take(&w)) return false;
                    append_be16(block_.bytes, static_cast<uint16_t>(w));
                }
                break;
            }
            default: return bad("bad operand layout");
            }
        }
        if (next != t.size()) return bad(std::string("too many operands for ") + op.name);
        return true;
    }

    bool close_block() {
        if (!open_) return true;
        open_ = false;
        for (std::size_t i = 0; i < block_.fixups.size(); ++i) {
            const auto& [pos, label] = block_.fixups[i];
            const auto it = block_.labels.find(label);
            if (it == block_.labels.end()) {
                line_no_ = block_.fixup_lines[i];
                return bad("unknown label: " + label);
            }
            // A jump continues at the end of its word plus the word's value.
            const long d = static_cast<long>(it->second) - static_cast<long>(pos + 2);
            put_be16(block_.bytes, pos, static_cast<uint16_t>(d));
        }
        if (block_.is_event) {
            if (!block_.has_condition) return bad("event without a condition");
            const int index = static_cast<int>(out_.events.size());
            out_.events.push_back(block_.bytes);
            for (int trigger : block_.triggers) out_.triggers[trigger].push_back(index);
        } else {
            if (out_.subroutines.size() <= static_cast<std::size_t>(block_.sub))
                out_.subroutines.resize(block_.sub + 1, Bytes{255});
            out_.subroutines[block_.sub] = block_.bytes;
        }
        return true;
    }

    EventDataDesc out_;
    Block block_;
    bool open_ = false;
    int line_no_ = 0;
    std::string message_;
};

}  // namespace

bool assemble_events(const std::string& text, EventDataDesc* out, std::string* error) {
    Assembler a;
    return a.run(text, out, error);
}

int event_opcode(const std::string& name, bool condition) {
    const OpInfo* op = find_op(name, condition);
    return op ? op->code : -1;
}

}  // namespace datakit
