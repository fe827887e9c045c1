/*
 * Tests two display helpers on plain values: displayedPath, which shortens a path under the home
 * folder, and KeyedRowsModel, which carries a new list into the model while entries stay tied to
 * their ids.
 */
#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"
#include "ZorvKillApp/Views/ScreenSupport/KeyedRowsModel.hpp"

#include <QPersistentModelIndex>
#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::displayedPath;

TEST(DisplayedPath, OnlyAWholeHomeFolderBecomesATilde) {
    struct Case {
        std::string path;
        std::string home;
        std::string shown;
    };
    // An empty home or "/" would match the start of any absolute path, so neither shortens
    // anything; a slash at the end of a real home makes no difference.
    const std::vector<Case> cases{
        {"/home/ada/bin/tool", "/home/ada", "~/bin/tool"},
        {"/home/ada/bin/tool", "/home/ada/", "~/bin/tool"},
        {"/home/ada", "/home/ada", "~"},
        {"/home/adam/bin/tool", "/home/ada", "/home/adam/bin/tool"}, // a neighbour, not the home folder
        {"/usr/bin/tool", "/home/ada", "/usr/bin/tool"},
        {"/usr/bin/tool", "", "/usr/bin/tool"},
        {"/usr/bin/tool", "/", "/usr/bin/tool"},
        {"", "/home/ada", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayedPath(c.path, c.home), c.shown) << c.path << " in " << c.home;
    }
}

// Equality takes in the value as well as the id, so {"c", 3} and {"c", 30} share a key but differ
// in content.
struct Row {
    std::string id;
    int value = 0;
    bool operator==(const Row&) const = default;
};

TEST(KeyedRowsModel, UpdatesKeepRowsAttachedToTheirIds) {
    app::KeyedRowsModel<Row> model;
    model.update({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
    // A persistent index is followed through moves by the model, which a plain QModelIndex is not.
    const QPersistentModelIndex c(model.index(2));
    int changed = 0;
    int inserted = 0;
    int removed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });

    // Besides adding and dropping, this reorders: c goes from row 2 to row 0 and a from row 0 to
    // row 2.
    model.update({{"c", 30}, {"e", 5}, {"a", 1}});

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rows(), (std::vector<Row>{{"c", 30}, {"e", 5}, {"a", 1}}));
    EXPECT_EQ(removed, 2);  // b and d
    EXPECT_EQ(inserted, 1); // e
    EXPECT_EQ(changed, 1);  // only c's value changed
    ASSERT_TRUE(c.isValid());
    EXPECT_EQ(c.row(), 0); // the row moved with its entry
    EXPECT_EQ(c.data(app::KeyedRowsModel<Row>::idRole).toString(), "c");

    model.update({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(c.isValid());
}

} // namespace
} // namespace zorv
