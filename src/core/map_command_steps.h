#pragma once
// The flow steps of spells, items and the steps after an action: the after-battle events,
// level-ups and dropped items; the announcement, aiming, events, map effect and application of a
// spell, special attack, summon, Teleport or item.
#include <cstdint>

// Steps of the flow owned by this module.
enum : uint8_t {
    FLOW_AFTER_TRIGGER4 = 51,
    FLOW_AFTER_TRIGGER5 = 52,
    FLOW_AFTER_TRIGGER6 = 53,
    FLOW_AFTER_LEVEL_UPS = 54,
    FLOW_DROP_CHECK = 55,
    FLOW_DROP_REPORT = 56,
    FLOW_DROP_DISCARD = 57,
    FLOW_AFTER_TRIGGER1 = 58,
    FLOW_LEVEL_UP_REPORT = 59,
    FLOW_SPELL_ANNOUNCE = 61,
    FLOW_SPELL_RANGE = 62,
    FLOW_SPELL_AIM = 63,
    FLOW_SPELL_AREA_CONFIRM = 64,
    FLOW_SPELL_CANCEL_ASK = 65,
    FLOW_SUMMON_CONFIRM = 66,
    FLOW_SUMMON_CANCEL_ASK = 67,
    FLOW_SPELL_BEFORE_CAST = 68,
    FLOW_SPELL_TRIGGER2 = 69,
    FLOW_SPELL_CAST_EVENTS = 70,
    FLOW_SPELL_TRIGGER3 = 71,
    FLOW_SPELL_EFFECT = 72,
    FLOW_SPELL_APPLY = 73,
    FLOW_SPELL_RESULTS = 74,
    FLOW_CANNON_AIMED = 75,
    FLOW_SPELL_TRIGGER11 = 77,
    FLOW_TELEPORT_PICK_UP = 78,
    FLOW_TELEPORT_CARRIED = 79,
    FLOW_TELEPORT_PUT_DOWN = 80,
    FLOW_TELEPORT_ARRIVAL = 81,
    FLOW_TELEPORT_PUT_CANCEL = 82,
    FLOW_ITEM_USE = 83,
};

// Runs the flow step in flow_step when it is a spell, item or after-action step.
void CMD_FlowStep();
// Hands out the item of the first defeated computer commander whose defeater is a player unit:
// pending_item gets it (0 when none) and the commander carries nothing any more.
void SCEN_DropItemCheck();
