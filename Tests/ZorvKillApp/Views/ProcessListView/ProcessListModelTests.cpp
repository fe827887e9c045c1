#include "ZorvKillApp/Views/ProcessListView/ProcessListModel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>

using zorv::ProcessEntry;
using zorv::app::ProcessListModel;

namespace {

ProcessEntry entry(std::int32_t pid, std::uint64_t startTime = 1, double cpu = 0) {
    ProcessEntry process;
    process.pid = pid;
    process.startTime = startTime;
    process.name = "p" + std::to_string(pid);
    process.cpuPercent = cpu;
    return process;
}

std::vector<std::int32_t> pids(const ProcessListModel& model) {
    std::vector<std::int32_t> result;
    for (const auto& process : model.processes()) {
        result.push_back(process.pid);
    }
    return result;
}

} // namespace

TEST(ProcessListModel, UpdatesInPlaceAndKeepsPersistentIndexes) {
    ProcessListModel model;
    model.update({entry(1), entry(2), entry(3), entry(4)});
    QPersistentModelIndex three = model.index(2);
    int resets = 0;
    int changes = 0;
    QObject::connect(&model, &ProcessListModel::modelReset, [&resets]() { ++resets; });
    QObject::connect(&model, &ProcessListModel::dataChanged, [&changes]() { ++changes; });

    // 2 exits, 5 starts, 4 moves to the front and 3's figures change.
    model.update({entry(4), entry(1), entry(3, 1, 9.5), entry(5)});
    EXPECT_EQ(pids(model), (std::vector<std::int32_t>{4, 1, 3, 5}));
    EXPECT_EQ(resets, 0);
    ASSERT_TRUE(three.isValid());
    EXPECT_EQ(three.row(), 2);
    EXPECT_DOUBLE_EQ(model.processAt(2).cpuPercent, 9.5);
    EXPECT_GE(changes, 1);

    // The same id with another start time is another process: the row is replaced, not updated.
    model.update({entry(4), entry(1), entry(3, 2), entry(5)});
    EXPECT_FALSE(three.isValid());
    EXPECT_EQ(model.rowOfPID(3), 2);
    EXPECT_EQ(model.rowOfPID(99), -1);

    changes = 0;
    model.update({entry(4), entry(1), entry(3, 2), entry(5)});
    EXPECT_EQ(changes, 0);
    model.update({});
    EXPECT_EQ(model.rowCount(), 0);
}

// A process that starts takes the row of one that ended, so the list keeps its length and nothing is
// inserted or removed; a row a view holds on to stays with its process and goes, and starts beyond the
// ends are inserted.
TEST(ProcessListModel, AProcessThatStartsTakesTheRowOfOneThatEndedUnlessAViewHoldsIt) {
    ProcessListModel model;
    model.update({entry(1), entry(2), entry(3), entry(4)});
    int inserted = 0;
    int removed = 0;
    std::vector<std::uint64_t> left;
    std::vector<QList<int>> roles;
    QObject::connect(&model, &ProcessListModel::rowsInserted,
                     [&inserted](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    QObject::connect(&model, &ProcessListModel::rowsRemoved,
                     [&removed](const QModelIndex&, int first, int last) { removed += last - first + 1; });
    QObject::connect(&model, &ProcessListModel::processesLeft, [&left](const std::vector<std::uint64_t>& keys) {
        left.insert(left.end(), keys.begin(), keys.end());
    });
    QObject::connect(
        &model, &ProcessListModel::dataChanged,
        [&roles](const QModelIndex&, const QModelIndex&, const QList<int>& named) { roles.push_back(named); });

    model.update({entry(1), entry(5), entry(3), entry(4)});
    EXPECT_EQ(pids(model), (std::vector<std::int32_t>{1, 5, 3, 4}));
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(left, (std::vector<std::uint64_t>{ProcessListModel::keyOf(entry(2))}));
    ASSERT_EQ(roles.size(), 1U);
    EXPECT_EQ(roles.back(), QList<int>{Qt::DisplayRole});

    // The row of 4 is held: 4 goes, and 6 comes in a row of its own.
    QPersistentModelIndex four = model.index(3);
    left.clear();
    model.update({entry(1), entry(5), entry(3), entry(6)});
    EXPECT_EQ(pids(model), (std::vector<std::int32_t>{1, 5, 3, 6}));
    EXPECT_FALSE(four.isValid());
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(left.empty());

    // Two end and three start, the one with a path line (a taller card) first: two take the ended
    // rows, the change names every role, and the third is inserted.
    ProcessEntry withPath = entry(7);
    withPath.executablePath = "/usr/bin/p7";
    roles.clear();
    model.update({entry(1), withPath, entry(8), entry(6), entry(9)});
    EXPECT_EQ(pids(model), (std::vector<std::int32_t>{1, 7, 8, 6, 9}));
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(left, (std::vector<std::uint64_t>{ProcessListModel::keyOf(entry(5)), ProcessListModel::keyOf(entry(3))}));
    ASSERT_FALSE(roles.empty());
    EXPECT_TRUE(roles.front().isEmpty());
}

// Figures that change leave the cards' heights be, and the change says so by naming the shown text
// alone; a card that gains or loses its path line changes its height, and the change names every role.
TEST(ProcessListModel, AChangeNamesTheShownTextAloneUnlessACardsHeightChanged) {
    ProcessListModel model;
    model.update({entry(1), entry(2)});
    std::vector<QList<int>> roles;
    QObject::connect(
        &model, &ProcessListModel::dataChanged,
        [&roles](const QModelIndex&, const QModelIndex&, const QList<int>& named) { roles.push_back(named); });

    model.update({entry(1, 1, 5.0), entry(2)});
    ASSERT_EQ(roles.size(), 1U);
    EXPECT_EQ(roles.back(), QList<int>{Qt::DisplayRole});

    ProcessEntry withPath = entry(2);
    withPath.executablePath = "/usr/bin/p2";
    model.update({entry(1, 1, 7.0), withPath});
    ASSERT_EQ(roles.size(), 2U);
    EXPECT_TRUE(roles.back().isEmpty());

    model.update({entry(1, 1, 7.0), entry(2)});
    ASSERT_EQ(roles.size(), 3U);
    EXPECT_TRUE(roles.back().isEmpty());
}

// The elapsed time moves on for every process at every refresh and no card shows it: the rows take it
// without a change announced, while any other change is announced as before.
TEST(ProcessListModel, TheElapsedTimeAloneIsTakenWithoutAChange) {
    ProcessListModel model;
    auto at = [](std::int32_t pid, const char* elapsed, double cpu = 0) {
        ProcessEntry process = entry(pid, 1, cpu);
        process.elapsedText = elapsed;
        return process;
    };
    model.update({at(1, "00:01"), at(2, "00:01")});
    std::vector<std::pair<int, int>> changed;
    QObject::connect(&model, &ProcessListModel::dataChanged,
                     [&changed](const QModelIndex& first, const QModelIndex& last) {
                         changed.emplace_back(first.row(), last.row());
                     });

    model.update({at(1, "00:03"), at(2, "00:03")});
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(model.processAt(0).elapsedText, "00:03");
    EXPECT_EQ(model.processAt(1).elapsedText, "00:03");

    model.update({at(1, "00:05"), at(2, "00:05", 4.0)});
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(model.processAt(0).elapsedText, "00:05");
    EXPECT_EQ(model.processAt(1), at(2, "00:05", 4.0));

    // Through a reorder as well: the rows end equal to what was given.
    model.update({at(2, "00:07", 4.0), at(1, "00:07")});
    EXPECT_EQ(model.processAt(0), at(2, "00:07", 4.0));
    EXPECT_EQ(model.processAt(1), at(1, "00:07"));
}

// A new order that moves no row a view holds is taken by the rows where they stand, as a change of
// their data; one that moves a held row is a layout change, and the held index follows its process.
TEST(ProcessListModel, ANewOrderIsAChangeOfTheRowsThatMovedUnlessAHeldRowMoves) {
    ProcessEntry withPath = entry(3);
    withPath.executablePath = "/usr/bin/p3";
    struct Case {
        const char* name;
        std::vector<ProcessEntry> next;
        int heldRow; // -1: none
        bool layoutChange;
        std::pair<int, int> changed; // the rows the change covers; {-1, -1} for none
        bool heightChanged;
    };
    const std::vector<Case> cases = {
        {"two swap", {entry(1), entry(3), entry(2), entry(4), entry(5)}, -1, false, {1, 2}, false},
        {"the last comes first", {entry(5), entry(1), entry(2), entry(3), entry(4)}, -1, false, {0, 4}, false},
        {"a change beyond the moved rows widens the range",
         {entry(2), entry(1), entry(3), entry(4, 1, 9.0), entry(5)},
         -1,
         false,
         {0, 3},
         false},
        {"a held row stays where it is", {entry(1), entry(3), entry(2), entry(4), entry(5)}, 0, false, {1, 2}, false},
        {"a taller card moves", {entry(1), withPath, entry(2), entry(4), entry(5)}, -1, false, {1, 2}, true},
        {"a held row moves", {entry(1), entry(3), entry(2), entry(4), entry(5)}, 1, true, {-1, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessListModel model;
        model.update({entry(1), entry(2), entry(3), entry(4), entry(5)});
        QPersistentModelIndex held =
            c.heldRow >= 0 ? QPersistentModelIndex(model.index(c.heldRow)) : QPersistentModelIndex();
        const std::int32_t heldPID = c.heldRow >= 0 ? model.processAt(c.heldRow).pid : 0;
        int layouts = 0;
        std::pair<int, int> changed{-1, -1};
        std::optional<bool> heightChanged;
        QObject::connect(&model, &ProcessListModel::layoutChanged, [&layouts] { ++layouts; });
        QObject::connect(&model, &ProcessListModel::dataChanged,
                         [&](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                             changed = {first.row(), last.row()};
                             heightChanged = roles.isEmpty();
                         });

        model.update(c.next);
        EXPECT_EQ(model.processes(), c.next);
        EXPECT_EQ(layouts, c.layoutChange ? 1 : 0);
        EXPECT_EQ(changed, c.changed);
        if (c.changed.first >= 0) {
            EXPECT_EQ(heightChanged, c.heightChanged);
        }
        if (c.heldRow >= 0) {
            ASSERT_TRUE(held.isValid());
            EXPECT_EQ(model.processAt(held.row()).pid, heldPID);
        }
    }
}

// Given as a list, or as positions in a snapshot (every other round).
TEST(ProcessListModel, ShuffledRefreshesAlwaysEndInTheGivenOrder) {
    std::mt19937 random(7);
    ProcessListModel model;
    for (int round = 0; round < 50; ++round) {
        std::vector<ProcessEntry> snapshot;
        std::vector<std::uint32_t> order;
        for (int pid = 1; pid <= 40; ++pid) {
            snapshot.push_back(entry(pid, random() % 2 + 1, static_cast<double>(random() % 3)));
            if (random() % 3 != 0) {
                order.push_back(static_cast<std::uint32_t>(snapshot.size() - 1));
            }
        }
        std::shuffle(order.begin(), order.end(), random);
        std::vector<ProcessEntry> next;
        for (const std::uint32_t position : order) {
            next.push_back(snapshot[position]);
        }
        if (round % 2 == 0) {
            model.update(next);
        } else {
            model.update(snapshot, order);
        }
        ASSERT_EQ(model.processes(), next) << "round " << round;
    }
}

TEST(ProcessListModel, GivesBackTheRoomOfRowsThatEnded) {
    std::vector<ProcessEntry> many;
    for (int pid = 1; pid <= 5000; ++pid) {
        many.push_back(entry(pid));
    }
    ProcessListModel model;
    model.update(many);
    // The first hundred stay, in the order they had: no row moves, so only the removal can shrink the list.
    const std::vector<ProcessEntry> few(many.begin(), many.begin() + 100);
    model.update(few);
    ASSERT_EQ(model.processes(), few);
    EXPECT_LE(model.processes().capacity(), 2 * few.size() + 64);
}

// With a thousand processes one refresh's update stays well inside a frame; printed, not asserted.
TEST(ProcessListModel, ThousandProcessRefreshBenchmark) {
    std::vector<ProcessEntry> processes;
    for (int pid = 1; pid <= 1000; ++pid) {
        processes.push_back(entry(pid));
    }
    ProcessListModel model;
    model.update(processes);
    std::mt19937 random(3);
    for (auto& process : processes) {
        process.cpuPercent = static_cast<double>(random() % 1000) / 10;
    }
    std::stable_sort(processes.begin(), processes.end(),
                     [](const ProcessEntry& a, const ProcessEntry& b) { return a.cpuPercent > b.cpuPercent; });
    const auto start = std::chrono::steady_clock::now();
    model.update(processes);
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(model.processes(), processes);
    std::printf("1000-process re-sorted refresh: %.2f ms\n", took);
}
