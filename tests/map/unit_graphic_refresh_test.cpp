/*
 * Checks how a hero's unit gets new sprite sources after a change of class or troop.
 * UNIT_GraphicIdCache notes the ids in hero_graphic_ids, the test changes the unit, and
 * UNIT_GraphicRefresh looks up an id that differs from the noted one in the PC data block and
 * points unit_sprite_sources at the result. The cache call must therefore come before the change.
 * An id that is unchanged or not listed, or whose data would pass the block's end, leaves the
 * source as it was.
 */
#include "map_stage.h"

#include "core/data_prepare.h"
#include "core/emu_memory.h"
#include "core/scenario_flow.h"
#include "map/unit_graphic_refresh.h"
#include "map/unit_records.h"
#include "map/unit_sprites.h"
#include "platform/byte_writer.h"

namespace {

using maptest::MapStageFixture;

// The PC data block: the troop table at 0x100, hero 2's commander list at 0x40.
class UnitGraphicRefreshTest : public MapStageFixture {
protected:
    void SetUp() override {
        MapStageFixture::SetUp();
        saved_pc_data_ = pc_data;
        pc_data = work_span(0xA0000, 0x1000);
        std::memset(pc_data.data(), 0, pc_data.size());
        put32(0, 0x100);
        // The word at 4 + 4 x h holds the offset of hero h's list, so hero 2's is at byte 12; word
        // 0 is the troop table's.
        put32(4 + 4 * 2, 0x40);
        // The list opens with its entry count; the 8-byte entries follow from 0x44.
        put32(0x40, 2);
        commander(0, 0x0105, 3, 0x400);
        commander(1, 0x0106, 4, 0x410);
        troop(0, 0x0007, 5, 0x300);
        troop(7, 0x0008, 6, 0x310);
        hero_sprite_mode = 1;  // no small-set loads in the colour calls
    }
    void TearDown() override {
        pc_data = saved_pc_data_;
        hero_sprite_mode = 0;
        MapStageFixture::TearDown();
    }
    void put32(std::size_t off, uint32_t v) { plat::ByteWriter(pc_data, off).be32(v); }
    void commander(int i, uint16_t id, uint8_t bank, uint32_t off) {
        const std::size_t e = 0x44 + 8 * i;
        // The byte between id and bank stays 0. The offset lands at e + 4 and counts from the
        // start of the block.
        plat::ByteWriter(pc_data, e).be16(id);
        plat::ByteWriter(pc_data, e + 3).u8(bank).be32(off);
    }
    void troop(int i, uint16_t id, uint8_t bank, uint32_t off) {
        const std::size_t e = 0x104 + 8 * i;
        // Here the bank follows the id directly, and the offset counts from the troop table at
        // 0x100.
        plat::ByteWriter(pc_data, e).be16(id).u8(bank);
        plat::ByteWriter(pc_data, e + 4).be32(off);
    }
    UnitRecord& hero(int i, uint16_t class_code, uint16_t troop_class) {
        UnitRecord& u = unit(i, 5, 5, 2, 1);
        u.character_id = 2;
        u.class_code = class_code;
        u.troop_class = troop_class;
        return u;
    }
    std::span<uint8_t> saved_pc_data_;
};

TEST_F(UnitGraphicRefreshTest, AChangedClassAndTroopArePointedAtTheirNewSprites) {
    UnitRecord& u = hero(0, 0x0105, 0x0007);
    UNIT_GraphicIdCache();
    EXPECT_EQ(hero_graphic_ids[2][0], 0x0105);
    EXPECT_EQ(hero_graphic_ids[2][1], 0x0007);
    u.class_code = 0x2106;   // bit 13 is not part of the id
    u.troop_class = 0x6008;  // nor are bits 13 and 14 of a troop
    UNIT_GraphicRefresh();
    EXPECT_EQ(unit_sprite_sources[0].leader, pc_data.data() + 0x410);
    EXPECT_EQ(unit_sprite_sources[0].leader_bank, 4);
    // 0x100 + 0x310 is 0x410, the leader's address too, so the banks 4 and 6 tell the two lookups
    // apart.
    EXPECT_EQ(unit_sprite_sources[0].soldier, pc_data.data() + 0x100 + 0x310);
    EXPECT_EQ(unit_sprite_sources[0].soldier_bank, 6);
}

TEST_F(UnitGraphicRefreshTest, AnUnchangedOrMissingIdKeepsTheSource) {
    UnitRecord& u = hero(0, 0x0105, 0x0007);
    uint8_t* old = work_span(0xB0000, 16).data();
    unit_sprite_sources[0].leader = old;
    unit_sprite_sources[0].soldier = old;
    UNIT_GraphicIdCache();
    u.class_code = 0x2105;  // the same id
    UNIT_GraphicRefresh();
    EXPECT_EQ(unit_sprite_sources[0].leader, old);
    u.class_code = 0x0199;  // an id the list lacks
    u.troop_class = 0x0099;
    UNIT_GraphicRefresh();
    EXPECT_EQ(unit_sprite_sources[0].leader, old);
    EXPECT_EQ(unit_sprite_sources[0].soldier, old);
}

TEST_F(UnitGraphicRefreshTest, ComputerUnitsAndEmptyRecordsAreNeverTouched) {
    UnitRecord& c = hero(0, 0x0105, 0x0007);
    c.character_id = 19;
    UnitRecord& e = hero(1, 0x0105, 0x0007);
    e.flags = UNIT_F_EMPTY;
    // With 0 noted, 0x0105 would count as a change, so an empty record that was not skipped would
    // get a source.
    std::memset(hero_graphic_ids, 0, sizeof hero_graphic_ids);
    UNIT_GraphicIdCache();
    EXPECT_EQ(hero_graphic_ids[2][0], 0);
    UNIT_GraphicRefresh();
    EXPECT_EQ(unit_sprite_sources[0].leader, nullptr);
    EXPECT_EQ(unit_sprite_sources[1].leader, nullptr);
}

TEST_F(UnitGraphicRefreshTest, AListEntryPastTheDataBlockIsRefused) {
    UnitRecord& u = hero(0, 0x0105, 0x0007);
    UNIT_GraphicIdCache();
    // The block has 4096 bytes and a source needs 12 of them: offset 4085 would end at 4097, one
    // too far, while 4084 below ends exactly at 4096.
    commander(1, 0x0106, 4, static_cast<uint32_t>(pc_data.size() - 11));
    u.class_code = 0x0106;
    UNIT_GraphicRefresh();
    EXPECT_EQ(unit_sprite_sources[0].leader, nullptr);
    commander(1, 0x0106, 4, static_cast<uint32_t>(pc_data.size() - 12));
    // The refused id was not noted as current, so it still differs from 0x0105 and is looked up
    // again.
    UNIT_GraphicRefresh();
    EXPECT_EQ(unit_sprite_sources[0].leader, pc_data.data() + pc_data.size() - 12);
}

}  // namespace
