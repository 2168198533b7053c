/*
 * Carries out the event actions that talk and show, then drives the windows they open.
 * EVT_MessageAction reads an action's operands and mostly only records the result: it fills
 * event_talk_next, sets a window state, or raises wait bits. The later steps do the visible work.
 * EVT_WindowStep copies event_talk_next into event_talk and calls the window operations, and
 * EVT_ChoiceStep asks a question once the windows have closed, then moves the event's position on
 * the call stack to the chosen branch. Message texts come from tables inside the event data, while
 * the PC text and voice are found through a link id.
 */
#include "core/event_actions_messages.h"

#include "core/action_table.h"
#include "core/color_fade.h"
#include "core/console_stubs.h"
#include "core/core.h"
#include "core/data_loader.h"
#include "core/data_prepare.h"
#include "core/event_interpreter.h"
#include "core/scenario_flow.h"
#include "map/map_cursor.h"
#include "map/map_objects.h"
#include "map/move_range.h"
#include "map/unit_params.h"
#include "map/unit_records.h"
#include "map/unit_values.h"
#include "media/sound_control.h"
#include "platform/byte_reader.h"
#include "ui/conversation.h"
#include "ui/hero_setup.h"
#include "ui/status_sheet.h"
#include "ui/text_tables.h"
#include "ui/text_windows.h"

// The record the windows are working on. It is replaced from event_talk_next only when a window or
// choice step is ready, so a waiting message does not disturb the one on screen.
TalkRecord event_talk;
TalkRecord event_talk_next;
EventWindowOps event_window_ops;

namespace {

constexpr uint32_t ET_COND_TEXTS = 0x38;
constexpr uint32_t ET_MESSAGES = 0x40;
// First byte of a text that holds no words itself; the byte after it is an index into the
// condition text list.
constexpr uint8_t COND_TEXT_MARK = 0xF7;
constexpr uint8_t MAP_HEADER_PRIORITY = 0x1D;

// Offset of the message table inside the event data, or past the data when it has none.
std::size_t message_table_pos() {
    plat::ByteReader t(event_data(), ET_MESSAGES);
    const uint32_t off = t.be32();
    // SIZE_MAX fails the size test in text_at, so event data without a table yields null instead
    // of a stray pointer.
    return t.ok() ? off : SIZE_MAX;
}

// The console text at offset off of the message table, or null past the data.
const uint8_t* text_at(std::size_t table, uint16_t off) {
    const std::span<const uint8_t> d = event_data();
    // table is tested first, because d.size() - table would wrap round if the table lay past the
    // data.
    if (table >= d.size() || off >= d.size() - table) return nullptr;
    return d.data() + table + off;
}

// Message number of condition text i, or -1 past the list or the data.
int cond_text_message(uint8_t i) {
    plat::ByteReader t(event_data(), ET_COND_TEXTS);
    const uint32_t list = t.be32();
    // The list holds 16-bit message numbers, so entry i lies 2 * i bytes in; entry 3 is at byte 6.
    if (!t.ok() || !t.seek(list) || !t.skip(2u * i)) return -1;
    const uint16_t m = t.be16();
    return t.ok() ? m : -1;
}

// Camera to a unit's leader cell for a message or camera move.
void camera_to_unit(const UnitRecord& u) { evt_camera_to(u.cell_x[0], u.cell_y[0]); }

// Builds event_talk_next for the message actions 11..16.
EventStep message(uint8_t op, plat::ByteReader& r) {
    const uint8_t expression = r.u8();
    const uint8_t byte7 = r.u8();
    const uint8_t window = r.u8();
    uint16_t speaker = r.be16();
    const uint8_t scroll = r.u8();
    const uint8_t name_message = r.u8();
    const uint16_t m = r.be16();
    // All operands are read before this test, so a truncated action leaves event_talk_next and the
    // window state untouched.
    if (!r.ok()) return EVS_BAD;
    // The record's byte 6 is the face (the operand's expression byte, 0xFF none), byte 7 the
    // face's expression, byte 3 the face colour variant of the face table and byte 1 the side.
    TalkRecord& t = event_talk_next;
    t.face = expression;
    t.expression = (byte7 == 7 || byte7 == 8) ? 0 : byte7;
    t.window = window;
    bool actor_lookup = false;
    // These three codes stand for the unit that triggered the event. Every summoned unit collapses
    // to the bare SUMMON_ID_BIT, so one face table row serves them all. An event_actor outside the
    // unit table falls back to character 0.
    if (speaker == 0xFFFC || speaker == 0xFFFB || speaker == 0xFFFA) {
        const uint16_t id = event_actor < UNIT_MAX ? unit_table[event_actor].character_id : 0;
        speaker = (id & SUMMON_ID_BIT) != 0 ? SUMMON_ID_BIT : id;
        actor_lookup = true;
    } else if (speaker == 0xFFF9) {
        speaker = 0;
        actor_lookup = true;
    }
    t.variant = 0;
    // Rows are four bytes: a 16-bit speaker code, a face and a variant. The first matching row
    // wins. The row's face replaces the operand's only for a looked-up speaker; an ordinary
    // speaker takes just the variant, and without a match the variant stays 0.
    plat::ByteReader faces(scenario_face_table);
    while (faces.remaining() >= 4) {
        const uint16_t code = faces.be16();
        const uint8_t byte2 = faces.u8();
        const uint8_t byte3 = faces.u8();
        if (code != speaker) continue;
        if (actor_lookup) t.face = byte2;
        t.variant = byte3;
        break;
    }
    // Codes 0xFFFD to 0xFFFF have no face and are not searched for as units, so they never move
    // the camera either.
    if (speaker >= 0xFFFD) t.face = 0xFF;
    const int u = speaker < 0xFFFD ? UNIT_IdSearch(speaker) : -1;
    const bool unit = u >= 0 && u < UNIT_MAX;
    t.hook = unit && (unit_table[u].side & 1) == 0 ? 1 : 0;
    if (scroll != 0 && unit && (unit_table[u].flags & UNIT_OUT_OF_PLAY) == 0)
        camera_to_unit(unit_table[u]);
    // The name replaces the speaker only now, because the face, side and camera lookups above need
    // the original code. Bit 15 marks the value as a message number instead of a character.
    if (name_message > 0 && name_message < message_base) speaker = name_message | 0x8000;
    t.speaker = speaker;
    uint16_t link = 0;
    t.text = EVT_MessageText(m, &link);
    if (t.text == nullptr) return EVS_BAD;
    // The link belongs to the message the action names. A condition text substituted below changes
    // the console text but not the voice or PC text chosen here.
    const int row = find_text_link(link);
    if (row >= 0) {
        play_voice(text_links[row].text_index);
        text_link_text(row);
    } else {
        // No PC text of its own: the window must not show the previous message's.
        message_text[0] = '\0';
    }
    // Follows one level of indirection: mark, index i, entry i of the list, then the text of that
    // message. The result is not tested for another mark.
    if (t.text[0] == COND_TEXT_MARK) {
        const std::span<const uint8_t> d = event_data();
        if (t.text + 1 >= d.data() + d.size()) return EVS_BAD;
        const int cm = cond_text_message(t.text[1]);
        const uint8_t* text = cm >= 0 ? EVT_MessageText(static_cast<uint16_t>(cm), &link) : nullptr;
        if (text == nullptr) return EVS_BAD;
        t.text = text;
    }
    const std::span<const uint8_t> data = event_data();
    // This is the room up to the end of the event data, not the length of the text, and serves as
    // an upper bound for reading it.
    t.text_size = static_cast<std::size_t>(data.data() + data.size() - t.text);
    if (op == OP_MESSAGE) {
        t.mode = 0;
        // An open window takes the next message in place; a closed one has to be opened.
        // EVT_WindowStep treats the two differently while waits are pending.
        event_window_state = event_window_state == EWS_CLOSED ? EWS_SHOW_NEW : EWS_SHOW_NEXT;
    } else {
        t.mode = static_cast<uint8_t>(op - OP_MESSAGE);
        // The mode is the distance from OP_MESSAGE and doubles as the choice state. Open windows
        // are closed first, since EVT_ChoiceStep does nothing until they are.
        event_choice_state = static_cast<int8_t>(t.mode);
        if (event_window_state != EWS_CLOSED) event_window_state = EWS_CLOSE_ALL;
    }
    return EVS_NEXT;
}

// Two separate effects: mode 1 runs only MAIN_FadeSet, mode 2 only MAIN_ColFade, and other modes
// run both. Kinds 0 to 3 take their start and end levels from the table; higher kinds pass the
// kind and mode bytes in their place.
void fade(uint8_t kind, uint8_t frames, uint8_t mode) {
    if (mode != 2) MAIN_FadeSet(kind, frames, frames);
    if (mode == 1) return;
    static constexpr int32_t levels[4][2] = {{-250, 0}, {0, -250}, {0, 250}, {250, 0}};
    if (kind < 4)
        MAIN_ColFade(0x4F, frames, levels[kind][0], levels[kind][1]);
    else
        MAIN_ColFade(0x4F, frames, kind, mode);
}

// The fade over a distance: a gives the distance of the fade in from black, b that of the half
// darkening; without a distance nothing happens.
void distance_fade(uint8_t f, uint16_t a, uint16_t b) {
    // Exactly one of a and b must be non-zero. Having both set is ignored just like having
    // neither, which also keeps the divisor below from being 0. With f = 10 and a distance of 50
    // the second argument is 10 * 250 / 50 = 50.
    int d;
    int distance;
    if (a == 0 && b != 0) {
        d = 2;
        distance = b;
    } else if (b == 0 && a != 0) {
        d = 0;
        distance = a;
    } else {
        return;
    }
    MAIN_FadeSet(d, f * 250 / distance, f);
}

// The wait bit also holds back new messages, because EVT_WindowStep shows them only when
// event_wait_bits is 0.
void music(uint8_t n) {
    music_request = n;
    DLOAD_Request(LOAD_MUSIC);
    event_wait_bits |= EVW_MUSIC;
}

}  // namespace

// The same two bytes give both results. Read as 0x12 0x34 they mean text offset 0x1234 and link id
// 0x3412. When the entry cannot be read, link_id is not written, so callers set it beforehand.
const uint8_t* EVT_MessageText(uint16_t m, uint16_t* link_id) {
    const std::size_t table = message_table_pos();
    plat::ByteReader e(event_data(), table);
    // The entries follow a 4-byte head and are counted from message_base. With message_base 10,
    // message 3 is entry 13 at byte 4 + 26 = 30.
    e.skip(4 + 2 * (static_cast<std::size_t>(m) + message_base));
    const uint8_t hi = e.u8();
    const uint8_t lo = e.u8();
    if (!e.ok()) return nullptr;
    *link_id = static_cast<uint16_t>((lo << 8) | hi);
    return text_at(table, static_cast<uint16_t>((hi << 8) | lo));
}

EventStep EVT_MessageAction(uint8_t op, plat::ByteReader& r) {
    switch (op) {
    case OP_MESSAGE:
    case OP_ASK:
    case OP_CHOOSE2:
    case OP_CHOOSE3:
    case OP_CHOOSE4:
    case OP_CHOOSE5: return message(op, r);
    case OP_CLOSE: {
        const uint8_t w = r.u8();
        if (event_window_state != EWS_CLOSED)
            event_window_state = w == 0   ? EWS_CLOSE_UPPER
                                 : w == 1 ? EWS_CLOSE_LOWER
                                          : EWS_CLOSE_ALL;
        return EVS_NEXT;
    }
    case OP_FADE: {
        const uint8_t kind = r.u8();
        const uint8_t f = r.u8();
        const uint8_t mode = r.u8();
        if (r.ok()) fade(kind, f, mode);
        return EVS_NEXT;
    }
    case OP_FADE_DISTANCE: {
        const uint8_t f = r.u8();
        const uint16_t a = r.be16();
        const uint16_t b = r.be16();
        if (r.ok()) distance_fade(f, a, b);
        return EVS_NEXT;
    }
    case OP_CURSOR: {
        const uint8_t n = r.u8();
        // The operand is inverted: 0 switches on, 1 switches off, and other values change nothing.
        // OP_VIEW_FOLLOW and OP_WIDE_LINES work the same way.
        if (n <= 1) cursor_enabled = n == 0 ? 1 : 0;
        return EVS_NEXT;
    }
    case OP_CAMERA: {
        const uint8_t kind = r.u8();
        const uint16_t v = r.be16();
        const uint8_t centre = r.u8();
        const uint8_t slow = r.u8();
        if (!r.ok()) return EVS_BAD;
        int x = -1, y = -1;
        if (kind == 0) {
            evt_point(static_cast<uint8_t>(v), &x, &y);
        } else if (const int u = evt_unit(v);
                   u >= 0 && (unit_table[u].flags & (UNIT_F_EMPTY | UNIT_F_DESTROYED)) == 0) {
            x = unit_table[u].cell_x[0];
            y = unit_table[u].cell_y[0];
        }
        cursor_center_request = centre;
        cursor_slow_move = slow != 0;
        // x is still -1 when the unit is missing, empty or destroyed. No move starts then, so the
        // camera wait is dropped to keep the event from waiting for one.
        if (x >= 0)
            evt_camera_to(x, y);
        else
            event_wait_bits &= ~EVW_CAMERA;
        return EVS_NEXT;
    }
    case OP_VIEW_FOLLOW: {
        const uint8_t n = r.u8();
        if (n <= 1) event_view_flag = n == 0 ? 1 : 0;
        return EVS_NEXT;
    }
    case OP_WAIT_FRAMES: {
        const int8_t n = r.s8();
        // Halves the count and rounds up, so 5 gives 3 and 6 gives 3; a wait of 1 stays 1 instead
        // of vanishing.
        event_wait_frames = static_cast<uint8_t>(n - (n >> 1));
        return EVS_NEXT;
    }
    case OP_BANNER: {
        r.u8();
        const uint16_t m = r.be16();
        uint16_t link = 0;
        // The console message must exist, although only the linked PC text is displayed; without a
        // link the banner text is empty.
        if (!r.ok() || EVT_MessageText(m, &link) == nullptr) return EVS_BAD;
        const int row = find_text_link(link);
        if (row >= 0)
            text_link_text(row);
        else
            message_text[0] = '\0';
        event_window_state = EWS_TEXT_BANNER;
        return EVS_NEXT;
    }
    case OP_SCENARIO_BANNER:
        r.u8();
        event_window_state = EWS_SCENARIO_BANNER;
        return EVS_NEXT;
    case OP_MAP:
        map_number = r.u8();
        // Guarantees at least one frame of waiting after a map change, but keeps a longer wait
        // that is already set.
        if (event_wait_frames == 0) event_wait_frames = 1;
        return EVS_NEXT;
    case OP_NAME_ENTRY:
        r.u8();
        // Every name entry starts at its opening, also in a second game of the same run.
        hero_setup_state.name_step = NAME_OPEN;
        event_phase = EVP_NAME_ENTRY;
        event_window_state = EWS_CLOSE_ALL;
        return EVS_NEXT;
    case OP_STORY_NAME:
        r.u8();
        if (hero_name_entered == 1) hero_story_name_on = 1;
        return EVS_NEXT;
    case OP_WIDE_LINES: {
        const uint8_t n = r.u8();
        if (n <= 1) talk_wide_text = n == 0 ? 1 : 0;
        return EVS_NEXT;
    }
    case OP_FOLLOW_ANIMATE: cursor_follow_animate = r.u8() != 0; return EVS_NEXT;
    case OP_CLEAR_DATA:
        r.u8();
        DLOAD_Request(LOAD_CLEAR);
        DLOAD_main();
        EVT_Nop();
        event_window_state = EWS_CLOSE_ALL;
        event_wait_bits |= EVW_CLEAR;
        return EVS_NEXT;
    case OP_MUSIC: {
        const uint8_t n = r.u8();
        if (!r.ok()) return EVS_BAD;
        // The number is stored even while battle music plays, and the switch is made only outside
        // it. OP_BATTLE_MUSIC mirrors this with byte 65.
        scenario_block[64] = n;
        if (battle_music_on == 0) music(n);
        return EVS_NEXT;
    }
    case OP_VICTORY_TEXT:
    case OP_DEFEAT_TEXT: scenario_block[op == OP_VICTORY_TEXT ? 80 : 81] = r.u8(); return EVS_NEXT;
    case OP_SOUND: {
        const uint8_t channel = r.u8();
        const uint16_t id = r.be16();
        if (r.ok()) se_play(id, channel);
        return EVS_NEXT;
    }
    case OP_MAP_OBJECT: {
        const uint8_t j = r.u8();
        if (!r.ok() || j >= MAP_OBJ_SCRIPT_COUNT) return EVS_BAD;
        map_obj_scripts[j] = {1, 0};
        return EVS_NEXT;
    }
    case OP_NOP_88: r.u8(); return EVS_NEXT;
    case OP_BATTLE_MUSIC: {
        uint8_t n = r.u8();
        if (!r.ok()) return EVS_BAD;
        scenario_block[65] = n;
        if (battle_music_on == 1) {
            // 255 is stored unchanged and resolved only when the music starts, so the track
            // follows the power ratio of that moment.
            if (n == 255) n = static_cast<uint8_t>(13 + UNIT_PowerRatioGet());
            music(n);
        }
        return EVS_NEXT;
    }
    case OP_STATUS_SHEET: {
        r.u8();
        const uint16_t h = r.be16();
        if (r.ok() && h < HERO_MAX) status_sheet_hero = static_cast<uint8_t>(h);
        return EVS_NEXT;
    }
    case OP_SHAKE: {
        const uint8_t x = r.u8();
        const uint8_t y = r.u8();
        const uint8_t f = r.u8();
        if (r.ok()) MAP_ShakeStart(x, y, f);
        return EVS_NEXT;
    }
    case OP_PRIORITY: {
        const uint8_t v = r.u8();
        if (!r.ok()) return EVS_BAD;
        // The value goes into the map header as well as to the display; a header too short to hold
        // it is left alone.
        if (map_header.size() > MAP_HEADER_PRIORITY) map_header[MAP_HEADER_PRIORITY] = v;
        MAP_RangeOutlineRefresh();
        emu_set_priority(0, v);
        return EVS_NEXT;
    }
    default: return EVS_BAD;
    }
}

// Advances the window state by one step. States that need the talk window choose a command in m;
// the banners call their own operation until it returns 1 and leave m at -1, which skips the talk
// window.
void EVT_WindowStep() {
    int m = -1;
    switch (event_window_state) {
    case EWS_READ:
    case EWS_SHOWING: m = TALK_KEEP; break;
    case EWS_SHOW_NEW:
        if (event_wait_bits == 0) {
            event_talk = event_talk_next;
            m = TALK_SHOW;
        }
        break;
    case EWS_SHOW_NEXT:
        // While waits are pending, the old message is kept alive with TALK_KEEP. EWS_SHOW_NEW has
        // no window to keep and simply tries again on the next call.
        if (event_wait_bits == 0) {
            event_talk = event_talk_next;
            m = TALK_SHOW;
        } else {
            m = TALK_KEEP;
        }
        break;
    case EWS_CLOSE_UPPER: m = TALK_CLOSE_UPPER; break;
    case EWS_CLOSE_LOWER: m = TALK_CLOSE_LOWER; break;
    case EWS_CLOSE_ALL: m = TALK_CLOSE_BOTH; break;
    case EWS_TEXT_BANNER:
        if (event_window_ops.text_disp(message_text) == 1) event_window_state = EWS_CLOSED;
        break;
    case EWS_SCENARIO_BANNER:
        if (event_window_ops.scenario_disp(scenario_number) == 1) event_window_state = EWS_CLOSED;
        break;
    default: event_window_state = EWS_CLOSED; break;
    }
    if (m < 0) return;
    // Set before the call, so that a result of 1 or 2 from talk_main can still override it.
    if (m == TALK_SHOW) event_window_state = EWS_SHOWING;
    const uint16_t r = event_window_ops.talk_main(&event_talk, static_cast<uint8_t>(m));
    const uint8_t result = static_cast<uint8_t>(r);
    if (result == 2) event_window_state = EWS_READ;
    if (result == 1) event_window_state = EWS_CLOSED;
}

void EVT_ChoiceStep() {
    if (event_window_state != EWS_CLOSED || event_choice_state == ECS_NONE) return;
    // The first pass takes over the record; later passes find ECS_ASKING and go on with the same
    // question until talk_select returns 1.
    if (event_choice_state != ECS_ASKING) {
        event_talk = event_talk_next;
        event_choice_state = ECS_ASKING;
    }
    uint8_t c = 0;
    if (event_window_ops.talk_select(&event_talk, &c) != 1) return;
    event_choice_state = ECS_NONE;
    plat::ByteReader r(event_data());
    // Modes 0 and 1 have two answers, as for a yes or no question; from 2 up the mode is the
    // number of answers.
    const int branches = event_talk.mode < 2 ? 2 : event_talk.mode;
    if (c >= branches) r.fail();
    // The stacked position points at the branch table, with 2 bytes for each answer, so answer 2
    // uses the entry at position + 4. A bad answer or target ends the event instead of continuing
    // inside the table.
    const std::size_t p = event_call_stack[event_call_depth] + 2u * c;
    if (!r.ok() || !evt_jump_at(r, p)) {
        evt_report("choice answer past its branch table", static_cast<uint32_t>(p));
        evt_event_end();
        return;
    }
    event_call_stack[event_call_depth] = static_cast<uint32_t>(r.pos());
}

void EVT_Nop() {}

void EVT_ClearWaitAct(ActionSlot* slot) { slot->active = 0; }
