#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include <QWidget>

#include <memory>
#include <vector>

namespace zorv::testing {

// The first three studio tabs (process list beside the inspector) over a fixture snapshot, in the
// current language, at the studio window's default size. `withInspectedProcess` selects a troubled
// process and loads its detail, so the inspector shows its cards.
std::unique_ptr<QWidget> makeProcessTabsScreen(app::KillSidebarTab tab, bool withInspectedProcess);

// The processes the process screens are drawn from: troubled, paused and healthy apps and daemons.
std::vector<ProcessEntry> fixtureSnapshot();

// The process list alone at its narrowest, 380 points: with `searchEmptiesIt` false, All Processes
// with its chips scrolled to the end and a row carrying every badge; with it true, Frozen & Troubled
// emptied by a search, so the empty state names the search and offers to clear it.
std::unique_ptr<QWidget> makeNarrowProcessListSheet(bool searchEmptiesIt);

// The inspector alone, tall enough to show every card of a loaded detail.
std::unique_ptr<QWidget> makeProcessInspectorSheet();

// The process action menu of an ordinary app and of the app's own process, side by side.
std::unique_ptr<QWidget> makeProcessActionMenuSheet();

} // namespace zorv::testing
