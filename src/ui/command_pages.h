#pragma once
// The spell, skill and item pages and their prompts.
#include <cstdint>

struct UnitRecord;
struct WindowBox;

// Item message and item menu in use mode; applies the item itself. out: the chosen item_store
// index, 0xFFFF for none.
int CMD_ItemUsePrompt(UnitRecord* unit, uint16_t* out);
// Inventory full: the item menu in discard mode with the new item as its extra entry, which
// decides what becomes of the item.
int CMD_ItemDiscardPrompt(UnitRecord* unit, uint8_t item_id);
// Asks whether to cancel the magic; out 1 yes, 2 no.
int CMD_MagicCancelConfirm(int* out);

// Entries a page's work buffer must hold: a whole item store and the new item of the discard
// page.
constexpr int CMD_LIST_SIZE = 258;
constexpr uint8_t CMD_LIST_END = 255;
constexpr int CMD_PAGE_LINES = 6;

// Kinds of the magic page.
enum : int {
    MAGIC_KIND_SPELL = 0,
    MAGIC_KIND_SUMMON = 1,
    MAGIC_KIND_CHAIN_FIRST = 2,
    MAGIC_KIND_CHAIN_SECOND = 3,
};
// Kinds of the item page.
enum : int {
    ITEM_PAGE_ORDERS = 0,
    ITEM_PAGE_USE = 1,
    ITEM_PAGE_DISCARD = 2,
};
// Answers of the magic and skill pages besides the chosen line + 1.
constexpr int PAGE_CANCELLED = 255;
constexpr int MAGIC_SHOW_RANGE = 2;

// The magic page; 1 when closed with out 255 cancelled, 2 a spell whose range is to be shown,
// else the line chosen + 1 or 0. list holds CMD_LIST_SIZE bytes.
int CMD_MagicMenu(UnitRecord* unit, uint8_t* list, int kind, int* out);
// The skill page; 1 when closed with out 255 cancelled, else 0.
int CMD_SkillMenu(UnitRecord* unit, uint8_t* list, int* out);
// The item page; 1 when closed. out: orders mode the line + 1 of the planned item (0 none,
// 0xFFFF cancelled); use mode the store index used or 0xFFFF.
int CMD_ItemMenu(UnitRecord* unit, uint8_t* list, int kind, uint16_t* out);

// Spell ids of the unit into list, ended by CMD_LIST_END; their number.
int CMD_MagicListMake(const UnitRecord* unit, uint8_t* list);
int CMD_SummonListMake(const UnitRecord* unit, uint8_t* list);
// Ability bits 11..17 of the unit.
int CMD_SkillListMake(const UnitRecord* unit, uint8_t* list);
// 0 the spell is not known, 1 the MP do not suffice, 2 it can be cast.
int CMD_MagicUsable(UnitRecord* unit, uint8_t spell, int kind);
// 1 when the skill of the ability bit can be chosen now.
int CMD_SkillUsable(const UnitRecord* unit, int bit);
// The MP cost a page shows for the spell.
uint8_t CMD_MagicCost(const UnitRecord* unit, uint8_t spell, int kind);
// The MP the page offers: the unit's MP, less the first chained spell when choosing the second.
int CMD_MagicMpAvailable(const UnitRecord* unit, int kind);

// The windows of the pages as last built: the list windows of the magic page (0), the chained
// magic page (1), the skill page (2) and the item page (3); the MP window of page 0 or 1.
enum : int { CMD_PAGE_MAGIC, CMD_PAGE_CHAIN, CMD_PAGE_SKILL, CMD_PAGE_ITEM };
const WindowBox& cmd_list_window(int page);
const WindowBox& cmd_mp_window(int page);

// Puts the pages and the prompts at their first step.
void CMD_PagesReset();
