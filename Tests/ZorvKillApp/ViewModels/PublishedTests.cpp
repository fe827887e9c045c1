/*
 * Checks that a published value tells its observer about a set when the value really changes and
 * stays silent otherwise. Two values of different types report to one journal, so the order of the
 * reports is tested along with their number.
 */
#include "ZorvKillApp/ViewModels/Published.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zorv {
namespace {

enum class Field { name, ids };

struct Journal final : app::PublishedObserver<Field> {
    void propertyDidChange(Field field) override { announced.push_back(field); }
    std::vector<Field> announced;
};

TEST(Published, AnnouncesASetOnlyWhenTheValueChanges) {
    Journal journal;
    app::Published<std::optional<std::string>, Field> name(&journal, Field::name);
    app::Published<std::vector<int>, Field> ids(&journal, Field::ids, {1, 2});

    name.set(std::nullopt); // the value it holds
    ids.set({1, 2});
    EXPECT_TRUE(journal.announced.empty());

    name.set("Editor");
    ids.set({1, 2, 3});
    // Repeating both sets adds nothing, so the journal still holds one name and one ids.
    name.set("Editor");
    ids.set({1, 2, 3});
    EXPECT_EQ(journal.announced, (std::vector<Field>{Field::name, Field::ids}));
    EXPECT_EQ(name(), "Editor");
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3}));

    name.set(std::nullopt); // back to none is a change too
    EXPECT_EQ(journal.announced.back(), Field::name);
    EXPECT_EQ(journal.announced.size(), 3u);
    EXPECT_FALSE(name().has_value());
}

} // namespace
} // namespace zorv
