#pragma once
// The rule tables loaded, and every row of them a test may rewrite to show one rule kept, so
// that one test's rows never leak into the next: restored by restore() or when it is destroyed.
#include "globals_snapshot.h"
#include "map/class_tables.h"

namespace testsupport {

class RuleTableSnapshot {
public:
    // Loads the tables (once per program) and keeps their rows as they are now.
    void save() {
        rule_tables_load();
        saved_.keep(class_table);
        saved_.keep(troop_class_table);
        saved_.keep(monster_class_table);
        saved_.keep(resistance_rows);
        saved_.keep(class_spell_rows);
        saved_.keep(class_ability_rows);
        saved_.keep(class_troop_rows);
        saved_.keep(hero_class_lists);
        saved_.keep(hero_troop_lists);
        saved_.keep(hero_class_paths);
        saved_.keep(hero_class_sprite_reload);
        saved_.keep(terrain_bonus_row);
        saved_.keep(terrain_bonus_table);
    }
    void restore() { saved_.restore(); }

private:
    GlobalsSnapshot saved_;
};

}  // namespace testsupport
