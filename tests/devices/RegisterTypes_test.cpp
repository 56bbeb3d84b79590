/*
 * Pins down the shared register vocabulary: the register count of each cast type, the zero count
 * of cast types outside the table, order IDs that share one value, and how TRegisterSetMb records
 * behave as map values keyed by order ID. Everything passes through CastTypeTable,
 * CastRegisterCount and plain copies, so no device or document takes part.
 */
#include "comm/enumOrderID.h"
#include "devices/TCastSetMb.h"
#include "comm/enumCastType.h"
#include "devices/TRegisterSetMb.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>
#include <vector>

namespace devices_RegisterTypes_test {

// Both enums must be signed 32-bit, so the ints cast to them below, including negative ones, keep
// their value as keys.
static_assert(std::is_same_v<std::underlying_type_t<enumOrderID>, std::int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<enumCastType>, std::int32_t>);

TEST(CastTypeTable, HoldsTheFixedRegisterCountOfEveryCastType) {
    // Cast type number to register count, one row for each of the 18 types from 1 to 18. The table
    // must hold exactly these rows, and each row must repeat its own key in its castType field.
    const std::map<int, int> expected = {
        {1, 2},   {2, 1},   {3, 1},  {4, 2},   {5, 2},   {6, 1},   {7, 256}, {8, 4},   {9, 8},
        {10, 16}, {11, 25}, {12, 7}, {13, 15}, {14, 10}, {15, 14}, {16, 20}, {17, 35}, {18, 258},
    };
    const auto table = CastTypeTable();
    ASSERT_EQ(table.size(), expected.size());
    for (const auto& [cast, count] : expected) {
        SCOPED_TRACE(cast);
        const auto castType = static_cast<enumCastType>(cast);
        EXPECT_EQ(CastRegisterCount(castType), count);
        const auto row = table.find(castType);
        ASSERT_NE(row, table.end());
        EXPECT_EQ(row->second.castType, castType);
        EXPECT_EQ(row->second.registerCount, count);
    }
}

TEST(CastTypeTable, CastTypesOutsideTheTableHaveNoRegisterCount) {
    // Zero, a negative value, the first number past the table and two large values must all give
    // count 0 and have no row.
    for (const auto cast : {0, -1, 19, 99999998, 99999999}) {
        SCOPED_TRACE(cast);
        EXPECT_EQ(CastRegisterCount(static_cast<enumCastType>(cast)), 0);
        EXPECT_EQ(CastTypeTable().count(static_cast<enumCastType>(cast)), 0u);
    }
}

// Each pair is one enumerator value under two names, so either name finds the same register.
TEST(OrderId, TwoNamesOfOneParameterAreTheSameId) {
    EXPECT_EQ(FlowSoll, Setpoint);
    EXPECT_EQ(Setpoint, 25);
    EXPECT_EQ(RueckwaertsflussDetektion, DetectorMode);
    EXPECT_EQ(DetectorMode, 33);
    EXPECT_EQ(PwmSignal, VentilAuslastung);
    EXPECT_EQ(VentilAuslastung, 92);
}

TEST(OrderId, NamesWithBlanksSlashesOrUmlautsKeepTheirValues) {
    EXPECT_EQ(SkalierungsfaktorTotalisatorsumme, 27);
    EXPECT_EQ(EinheitTicksSCCM, 30);
    EXPECT_EQ(GasMediumShort, 34);
    EXPECT_EQ(MessdynamikLimitierung, 72);
}

// Keys include 229, 236 and -5, which the map accepts like any named ID. Each record's address is
// 1000 plus its ID, so 229 maps to 1229.
TEST(RegisterMap, AnIdWithoutANameIsAValidKey) {
    std::map<enumOrderID, TRegisterSetMb> map;
    for (const std::int32_t id : {229, 1, int{FlowIst}, -5, 236}) {
        TRegisterSetMb record;
        record.orderId = static_cast<enumOrderID>(id);
        record.registerAddress = static_cast<std::uint16_t>(1000 + id);
        map[record.orderId] = record;
    }

    const auto curve = map.find(enumOrderID{229});
    ASSERT_NE(curve, map.end());
    EXPECT_EQ(curve->second.orderId, 229);
    EXPECT_EQ(curve->second.registerAddress, 1229);
    EXPECT_EQ(map.at(static_cast<enumOrderID>(1)).orderId, 1);

    // The map runs in ascending order of the signed id.
    std::vector<std::int32_t> order;
    for (const auto& entry : map)
        order.push_back(entry.first);
    // FlowIst sits at 20 here, so signed ordering places -5 first and 236 last.
    EXPECT_EQ(order, (std::vector<std::int32_t>{-5, 1, 20, 229, 236}));
}

TEST(RegisterRecord, KeepsTheRegisterCountItIsGivenThroughEveryCopy) {
    // A file may state a count that is not its cast type's; nothing corrects it.
    const TRegisterSetMb record{FlowIst, "FlowIst", 20, 3, ctFloat, true, false};
    // The stated count of 3 differs from the count the cast type gives. Each copy below must keep
    // 3.
    ASSERT_NE(record.registerCount, CastRegisterCount(record.castType));

    std::map<enumOrderID, TRegisterSetMb> map;
    map[record.orderId] = record;
    // The record is copied twice, once into the map and once out of it into the vector, and every
    // field must survive both copies.
    const std::vector<TRegisterSetMb> copies{map.at(FlowIst)};

    const TRegisterSetMb& copy = copies.front();
    EXPECT_EQ(copy.orderId, FlowIst);
    EXPECT_EQ(copy.registerName, "FlowIst");
    EXPECT_EQ(copy.registerAddress, 20);
    EXPECT_EQ(copy.registerCount, 3);
    EXPECT_EQ(copy.castType, ctFloat);
    EXPECT_TRUE(copy.compareRelevant);
    EXPECT_FALSE(copy.readOnly);
}

} // namespace devices_RegisterTypes_test
