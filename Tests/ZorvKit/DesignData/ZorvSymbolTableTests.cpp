/*
 * Guards the table that maps symbol names to desktop theme icons. The lookup depends on the table
 * being in strict name order, so that is checked first, then each entry is looked up by its own
 * name. The rest fixes some known pairs and the names that must find nothing.
 */
#include "ZorvKit/DesignData/ZorvSymbolTable.hpp"

#include <gtest/gtest.h>
#include <string>

using zorv::zorvSymbolTable;
using zorv::zorvThemeIconName;

TEST(ZorvSymbolTable, IsSortedWithoutRepeatsSoTheSearchFindsEveryEntry) {
    const auto table = zorvSymbolTable();
    // The loops below would pass on an empty table without checking anything.
    ASSERT_FALSE(table.empty());
    for (std::size_t i = 1; i < table.size(); ++i) {
        // Strictly less rules out both a wrong order and a repeated name, since two equal
        // neighbours fail too.
        EXPECT_LT(table[i - 1].symbolName, table[i].symbolName) << table[i].symbolName;
    }
    for (const auto& entry : table) {
        EXPECT_EQ(zorvThemeIconName(entry.symbolName), entry.themeIconName) << entry.symbolName;
        // The painter tints the icon, so only one-colour (symbolic) icons belong here.
        EXPECT_TRUE(entry.themeIconName.ends_with("-symbolic")) << entry.themeIconName;
    }
}

TEST(ZorvSymbolTable, MapsSymbolsToTheirThemeIcons) {
    const struct {
        const char* symbol;
        const char* icon;
    } cases[] = {
        {"magnifyingglass", "system-search-symbolic"},
        {"gearshape.2.fill", "emblem-system-symbolic"},
        {"lock.open.fill", "changes-allow-symbolic"},
        {"internaldrive", "drive-harddisk-symbolic"},
        {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
        {"trash", "user-trash-symbolic"},
        {"doc.on.doc", "edit-copy-symbolic"},
        {"arrow.clockwise", "view-refresh-symbolic"},
        {"network", "network-workgroup-symbolic"},
    };
    for (const auto& row : cases) {
        // The lookup returns an optional, so a missing entry fails the comparison.
        EXPECT_EQ(zorvThemeIconName(row.symbol), std::string_view(row.icon)) << row.symbol;
    }
    // Exact names only: no prefix, case or spacing variant finds an entry, and names only our own
    // drawings know have none.
    for (const char* name :
         {"", "trash ", "Trash", "magnifying", "doc.on", "cpu", "snowflake", "xmark.octagon.fill", "zzz"}) {
        EXPECT_EQ(zorvThemeIconName(name), std::nullopt) << name;
    }
}
