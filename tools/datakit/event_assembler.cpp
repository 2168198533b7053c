/*
 * Assembles a line-based event script into the byte records, trigger lists and subroutines of an
 * EventDataDesc. Each line is split into tokens, and a table of operand layouts turns a named
 * operation into its code and operand bytes. Bytes collect in one open block, which ends when the
 * next event or subroutine begins or the text ends; only then are its labels resolved and its
 * bytes stored. The first error stops the run and is reported with a line number. The same tables
 * answer the opcode and name queries at the end.
 */
#include "datakit/event_assembler.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "core/event_opcodes.h"

namespace datakit {

namespace {

// Operand layouts, one letter per operand:
//   b byte, w be16 word, p pad byte (not in the text), 1 the constant byte 1 (not in the text),
//   j a jump word naming a label, N a count byte followed by that many words,
//   K a count byte whose low seven bits give the number of words that follow,
//   B a block: count byte, mode byte, then count words.
struct OpInfo {
    // The spelling used in scripts. The lookup stops at the first match, so a name must be unique
    // within its table.
    const char* name;
    uint8_t code;
    // The layout drives both the bytes written and the number of tokens demanded. For example,
    // "Kjj" with operands 0x82 5 6 yes no writes the count byte 0x82, the words 5 and 6, since
    // 0x82 & 0x7F is 2, and then two jump words.
    const char* layout;
};

constexpr OpInfo CONDITIONS[] = {
    {"always", COND_ALWAYS, "p"},   {"turn", COND_TURN, "b"},
    {"gone", COND_GONE, "N"},       {"fight", COND_FIGHT, "pBB"},
    {"all_in", COND_ALL_IN, "bbN"}, {"any_in", COND_ANY_IN, "bbN"},
    {"near", COND_NEAR, "bww"},     {"strength", COND_STRENGTH, "bwbb"},
    {"spell", COND_SPELL, "bbbw"},
};

// Several codes appear under two names, such as "msg" and "message". Both rows must keep the same
// layout, or the two spellings would assemble differently.
constexpr OpInfo ACTIONS[] = {
    {"enter_at", OP_ENTER_AT, "bw"},
    {"enter_all_at", OP_ENTER_ALL_AT, "bw"},
    {"enter_at_b", OP_ENTER_AT_B, "bw"},
    {"revive_at", OP_REVIVE_AT, "bw"},
    {"leader_enter", OP_LEADER_ENTER, "pw"},
    {"unit_enter", OP_UNIT_ENTER, "pw"},
    {"leader_enter_b", OP_LEADER_ENTER_B, "pw"},
    {"soldiers_enter", OP_SOLDIERS_ENTER, "pw"},
    {"unit_leave", OP_UNIT_LEAVE, "pw"},
    {"soldiers_leave", OP_SOLDIERS_LEAVE, "pw"},
    {"exchange", OP_EXCHANGE, "pww"},
    {"msg", OP_MESSAGE, "bbbwbbw"},
    {"ask", OP_ASK, "bbbwbbwjj"},
    {"choose2", OP_CHOOSE2, "bbbwbbwjj"},
    {"choose3", OP_CHOOSE3, "bbbwbbwjjj"},
    {"choose4", OP_CHOOSE4, "bbbwbbwjjjj"},
    {"choose5", OP_CHOOSE5, "bbbwbbwjjjjj"},
    {"close", OP_CLOSE, "b"},
    {"fade", OP_FADE, "bbb"},
    {"fade_distance", OP_FADE_DISTANCE, "bww"},
    {"cursor", OP_CURSOR, "b"},
    {"camera", OP_CAMERA, "bwbb"},
    {"view_follow", OP_VIEW_FOLLOW, "b"},
    {"wait", OP_WAIT_FRAMES, "b"},
    {"banner", OP_BANNER, "pw"},
    {"scenario_banner", OP_SCENARIO_BANNER, "p"},
    {"map", OP_MAP, "b"},
    {"name_entry", OP_NAME_ENTRY, "p"},
    {"story_name", OP_STORY_NAME, "p"},
    {"wide_lines", OP_WIDE_LINES, "b"},
    {"follow_animate", OP_FOLLOW_ANIMATE, "b"},
    {"victory", OP_VICTORY, "bww"},
    {"defeat", OP_DEFEAT, "p"},
    {"clear_data", OP_CLEAR_DATA, "p"},
    {"music", OP_MUSIC, "b"},
    {"flag", OP_FLAG, "bw"},
    {"game_flag", OP_GAME_FLAG, "bw"},
    {"class_path", OP_CLASS_PATH, "bbp"},
    {"param", OP_PARAM, "bww"},
    {"goal_unit", OP_GOAL_UNIT, "pwbb"},
    {"goal_point", OP_GOAL_POINT, "bw"},
    {"goal_clear2", OP_GOAL_CLEAR2, "pw"},
    {"goal_clear1", OP_GOAL_CLEAR1, "pw"},
    {"ai_bit4", OP_AI_BIT4, "bw"},
    {"face", OP_FACE, "bww"},
    {"move_dir", OP_MOVE_DIR, "bbbwbb"},
    {"move_to", OP_MOVE_TO, "pwbbbb"},
    {"reserved47", OP_RESERVED_47, "ppppppp"},
    {"wait_unit", OP_WAIT_UNIT, "pw"},
    {"lie", OP_LIE, "pw"},
    {"destroy_all", OP_DESTROY, "p"},
    {"destroy", OP_DESTROY, "1w"},
    {"alive", OP_ALIVE, "Kjj"},
    {"if_flag", OP_IF_FLAG, "pwjj"},
    {"if_game_flag", OP_IF_GAME_FLAG, "pwjj"},
    {"if_unnamed", OP_IF_UNNAMED, "pjj"},
    {"if_player", OP_IF_PLAYER, "pwjj"},
    {"reserved56", OP_RESERVED_56, "ppppppppp"},
    {"if_var_ge", OP_IF_VAR_GE, "bwjj"},
    {"if_item", OP_IF_ITEM, "bjj"},
    {"if_defeater", OP_IF_DEFEATER, "pwwjj"},
    {"reserved60", OP_RESERVED_60, "ppppppp"},
    {"goto", OP_JUMP, "pj"},
    {"call", OP_CALL, "b"},
    {"ret", OP_RETURN, ""},
    {"jump_sub", OP_JUMP_SUB, "b"},
    {"ai_bit2", OP_AI_BIT2, "bw"},
    {"hero_setup", OP_HERO_SETUP, "pjj"},
    {"give_item", OP_GIVE_ITEM, "bpppp"},
    {"money", OP_MONEY, "pw"},
    {"move_cut", OP_MOVE_CUT, "bw"},
    {"var", OP_VAR, "bbb"},
    {"if_var_eq", OP_IF_VAR_EQ, "bwjj"},
    {"random", OP_RANDOM, "b"},
    {"if_equipped", OP_IF_EQUIPPED, "bwjj"},
    {"if_hero_value", OP_IF_HERO_VALUE, "bwjj"},
    {"cast_at_unit", OP_CAST_AT_UNIT, "bww"},
    {"cast_at_point", OP_CAST_AT_POINT, "bwbp"},
    {"plan_cast_unit", OP_PLAN_CAST_UNIT, "bww"},
    {"plan_cast_point", OP_PLAN_CAST_POINT, "bwbp"},
    {"teleport", OP_TELEPORT, "bwbp"},
    {"victory_text", OP_VICTORY_TEXT, "b"},
    {"defeat_text", OP_DEFEAT_TEXT, "b"},
    {"replace_item", OP_REPLACE_ITEM, "bbp"},
    {"if_money", OP_IF_MONEY, "bwjj"},
    {"army_status", OP_ARMY_STATUS, "bw"},
    {"sound", OP_SOUND, "bw"},
    {"map_object", OP_MAP_OBJECT, "b"},
    {"if_taken", OP_IF_TAKEN, "pwjj"},
    {"nop88", OP_NOP_88, "b"},
    {"battle_music", OP_BATTLE_MUSIC, "b"},
    {"if_kills", OP_IF_KILLS, "bwjj"},
    {"if_never_down", OP_IF_NEVER_DOWN, "pwjj"},
    {"status_sheet", OP_STATUS_SHEET, "pw"},
    {"shake", OP_SHAKE, "bbb"},
    {"unit_anim", OP_UNIT_ANIM, "bbbbbw"},
    {"hide", OP_HIDE, "pw"},
    {"show", OP_SHOW, "pw"},
    {"object_anim", OP_OBJECT_ANIM, "bbbbbbb"},
    {"marker", OP_MARKER, "b"},
    {"terrain_spread", OP_TERRAIN_SPREAD, "p"},
    {"terrain_check", OP_TERRAIN_CHECK, "p"},
    {"priority", OP_PRIORITY, "b"},
    {"end", OP_END, ""},
    // The opcode names where the short names above differ from them.
    {"message", OP_MESSAGE, "bbbwbbw"},
    {"wait_frames", OP_WAIT_FRAMES, "b"},
    {"reserved_47", OP_RESERVED_47, "ppppppp"},
    {"reserved_56", OP_RESERVED_56, "ppppppppp"},
    {"reserved_60", OP_RESERVED_60, "ppppppp"},
    {"jump", OP_JUMP, "pj"},
    {"return", OP_RETURN, ""},
    {"nop_88", OP_NOP_88, "b"},
};

// Conditions and actions are looked up separately, so the caller must know which kind it expects.
// The result points into a constant table and stays valid; an unknown name gives nullptr.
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

// Base 0 lets strtol accept decimal, 0x hexadecimal and, after a leading 0, octal, so "010" is 8.
bool parse_number(const std::string& t, long* v) {
    if (t.empty()) return false;
    char* end = nullptr;
    *v = std::strtol(t.c_str(), &end, 0);
    // The whole token must be consumed: "12x" is refused, although *v has already been set to 12.
    return end != nullptr && *end == '\0';
}

// One block being assembled: an event or a subroutine, with its labels and the jump words that
// still need them.
struct Block {
    Bytes bytes;
    // Label positions are offsets into `bytes`, so a label belongs to its own block and the same
    // name can be used again in another.
    std::map<std::string, std::size_t> labels;
    std::vector<std::pair<std::size_t, std::string>> fixups;  // word position, label
    // Runs parallel to `fixups`: entry i is the source line of fixup i, kept for the error message
    // because labels are resolved later.
    std::vector<int> fixup_lines;
    bool is_event = false;
    // Set by the first named operation; until then an event looks names up among the conditions.
    bool has_condition = false;
    std::vector<int> triggers;
    // The subroutine's number, which becomes its index in the output; it stays -1 for an event.
    int sub = -1;
};

// Holds the state of a single run. Neither the line counter nor the collected output is reset, so
// each text needs a new object.
class Assembler {
public:
    bool run(const std::string& text, EventDataDesc* out, std::string* error) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // Counted before blank and comment lines are skipped, so that reported numbers match
            // the text.
            ++line_no_;
            if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            std::istringstream ls(line);
            std::vector<std::string> tokens;
            for (std::string t; ls >> t;) tokens.push_back(t);
            if (tokens.empty()) continue;
            if (!statement(tokens)) return fail(error);
        }
        // No later statement closes the last block, so it is done here. The caller's output is
        // assigned only after this succeeds and is left untouched by any error.
        if (!close_block()) return fail(error);
        *out = std::move(out_);
        return true;
    }

private:
    bool fail(std::string* error) {
        if (error) *error = "line " + std::to_string(line_no_) + ": " + message_;
        return false;
    }
    // Returns false so that a failing check can record its message and leave in one statement.
    bool bad(const std::string& m) {
        message_ = m;
        return false;
    }

    bool statement(const std::vector<std::string>& t) {
        const std::string& head = t[0];
        // A label must stand alone on its line. With further tokens behind it, the word is treated
        // as an ordinary statement and fails as an unknown name.
        if (head.size() > 1 && head.back() == ':' && t.size() == 1) {
            if (!open_) return bad("label outside an event or subroutine");
            const std::string name = head.substr(0, head.size() - 1);
            // The label marks the next byte to be written. emplace does not replace an existing
            // entry, which is how a second definition is noticed.
            if (!block_.labels.emplace(name, block_.bytes.size()).second)
                return bad("label defined twice: " + name);
            return true;
        }
        long v = 0;
        // The base and the condition texts belong to the whole output, so they may appear inside
        // or outside a block and do not close it. A repeated base replaces the earlier one, while
        // repeated condtexts lines add up.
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
            // The open block must be stored before block_ is replaced, or its bytes and unresolved
            // jumps would be lost.
            if (!close_block()) return false;
            if (t.size() != 2 || !parse_number(t[1], &v) || v < 0 || v > 255)
                return bad("sub takes a number 0..255");
            block_ = Block{};
            block_.sub = static_cast<int>(v);
            open_ = true;
            return true;
        }
        if (!open_) return bad("statement outside an event or subroutine: " + head);
        // Raw values go into the block as they are, cut to 8 or 16 bits, so "db -1" writes 0xFF.
        // They do not count as an event's condition: the next named operation is still looked up
        // as one.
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
        // The first named operation of an event is its condition and the later ones are actions. A
        // subroutine has actions only.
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
        // The event number takes the first two bytes of the record, so label positions in an event
        // include it. Jumps are unaffected, since they use only differences of positions.
        append_be16(block_.bytes, static_cast<uint16_t>(v));
        std::size_t i = 2;
        if (i < t.size()) {
            if (t[i] != "trigger") return bad("expected 'trigger' after the event number");
            for (++i; i < t.size(); ++i) {
                // The range matches the twelve trigger lists; close_block uses the value as an
                // array index without another check.
                if (!parse_number(t[i], &v) || v < 0 || v > 11) return bad("triggers are 0..11");
                block_.triggers.push_back(static_cast<int>(v));
            }
        }
        open_ = true;
        return true;
    }

    bool operands(const OpInfo& op, const std::vector<std::string>& t) {
        // Token 0 is the operation's name. `next` moves on only when a token is used, so pad and
        // constant bytes take none.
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
                // A number is tried first and is written unchanged as the jump's distance, so a
                // label that reads as a number cannot be reached by name.
                if (parse_number(t[next], &v)) {
                    append_be16(block_.bytes, static_cast<uint16_t>(v));
                } else {
                    // The position must be noted before the placeholder word is appended;
                    // close_block overwrites that word once all labels of the block are known,
                    // which allows forward jumps.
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
                // The words to read follow from the operand just taken, and a block's mode byte is
                // not among them. "fight 1 0 7 2 1 8 9" is one block of mode 0 with the word 7,
                // then one of mode 1 with the words 8 and 9.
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
        // Left-over tokens are an error, which also catches a count smaller than the number of
        // words listed.
        if (next != t.size()) return bad(std::string("too many operands for ") + op.name);
        return true;
    }

    bool close_block() {
        // Makes the call harmless before the first block, so event, sub and the end of the text
        // can all make it unconditionally.
        if (!open_) return true;
        open_ = false;
        for (std::size_t i = 0; i < block_.fixups.size(); ++i) {
            const auto& [pos, label] = block_.fixups[i];
            const auto it = block_.labels.find(label);
            if (it == block_.labels.end()) {
                // Moves the error back to the line with the jump, since by now the reader is at
                // the line that closed the block.
                line_no_ = block_.fixup_lines[i];
                return bad("unknown label: " + label);
            }
            // A jump continues at the end of its word plus the word's value.
            const long d = static_cast<long>(it->second) - static_cast<long>(pos + 2);
            // For a jump word at position 4, a label at 10 gives 10 - 6 = 4, and one at 2 gives
            // -4, stored as 0xFFFC.
            put_be16(block_.bytes, pos, static_cast<uint16_t>(d));
        }
        if (block_.is_event) {
            if (!block_.has_condition) return bad("event without a condition");
            // Events are numbered in text order from 0, whatever number the script gives them. The
            // trigger lists store this index, which scenario_entry later turns into an offset.
            const int index = static_cast<int>(out_.events.size());
            // The bytes are stored as assembled; no closing operation is added, so the script has
            // to write its own.
            out_.events.push_back(block_.bytes);
            for (int trigger : block_.triggers) out_.triggers[trigger].push_back(index);
        } else {
            // Subroutines may come in any order. Skipped numbers get a single byte 255: with only
            // 0 and 2 defined, entry 1 is that byte. A number defined twice keeps the later body.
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
    // Codes are unsigned bytes, so -1 cannot be mistaken for one.
    return op ? op->code : -1;
}

// Names come in table order and include both spellings of a doubled operation, so the list can be
// longer than the number of distinct codes.
std::vector<std::string> event_op_names(bool condition) {
    std::vector<std::string> names;
    if (condition)
        for (const OpInfo& o : CONDITIONS) names.emplace_back(o.name);
    else
        for (const OpInfo& o : ACTIONS) names.emplace_back(o.name);
    return names;
}

}  // namespace datakit
