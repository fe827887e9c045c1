/*
 * Turns a plain snapshot of the process list's state into the texts and flags that its toolbar,
 * chip bar and empty page show. The view fills a `ProcessListState`, compares it with the one last
 * shown and calls in here only when they differ. The result must therefore depend on `state`
 * alone: anything read from elsewhere would stay stale on screen until some field changed.
 */
#include "ZorvKillApp/Views/ProcessListView/ProcessListPresenter.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv::app {

ProcessListDisplay makeProcessListDisplay(const ProcessListState& state) {
    // Each call hands over both languages, and `state.language` picks one, so a text cannot
    // disagree with the language in the compared state.
    auto text = [&state](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, state.language); };
    ProcessListDisplay display;
    display.searchPlaceholder =
        text("Search app, PID, user, file path...", "Uygulama, PID, kullanıcı veya dosya yolu ara...");
    display.showsClearButton = !state.searchQuery.empty();
    display.sortLabel = text("Sort", "Sırala");
    // The view refills its picker only when the first item's text changes, so the first entry must
    // read differently in each language. "CPU %" in that place would leave the old language
    // standing.
    display.sortItems = {{ProcessSortMode::health, text("Health", "Durum")},
                         {ProcessSortMode::cpu, text("CPU %", "CPU %")},
                         {ProcessSortMode::memory, text("RAM", "RAM")},
                         {ProcessSortMode::name, text("Name", "Ad")},
                         {ProcessSortMode::pid, text("PID", "PID")}};
    // With nothing ticked both titles stay empty optionals, and the view hides the button.
    if (state.tickedCount > 0) {
        // Ticked processes the tab, filter or search hides are killed too: the button says how many, so
        // it never acts on a card the user cannot see without saying so.
        std::string count = std::to_string(state.tickedCount);
        if (state.hiddenTickedCount > 0) {
            const std::string hidden = std::to_string(state.hiddenTickedCount);
            count += text(", " + hidden + " hidden", ", " + hidden + " gizli");
        }
        display.killSelectedTitle = text("Kill Selected (" + count + ")", "Seçilileri Öldür (" + count + ")");
        // With 3 ticked and 2 of them hidden, `count` is "3, 2 hidden" and this gives "(3, 2
        // hidden)". The view measures its narrowest button up to the first space, here "(3,", so
        // the total has to come first.
        display.killSelectedShortTitle = "(" + count + ")";
    }
    display.refreshTooltip = text("Refresh now", "Şimdi yenile");
    // The view matches these to its chip widgets by position, so they must keep the order and
    // number of `allProcessQuickFilters`.
    display.chips = {{ProcessQuickFilter::all, text("All", "Tümü")},
                     {ProcessQuickFilter::highCPU, text("High CPU (≥15%)", "Yüksek CPU (≥%15)")},
                     {ProcessQuickFilter::highMemory, text("High RAM (≥300MB)", "Yüksek RAM (≥300MB)")},
                     {ProcessQuickFilter::currentUser, text("My Processes", "Kendi Süreçlerim")},
                     {ProcessQuickFilter::systemOnly, text("System / Root", "Sistem / Root")}};
    display.showsEmptyState = state.listedCount == 0;
    // A search that hides every process is named as the cause, also on Frozen & Troubled, where the
    // all-clear would otherwise claim that nothing is troubled.
    display.emptyStateIsSearch = state.searchHidesEverything;
    // So is a quick filter chosen on another tab, which stays on here.
    display.emptyStateIsQuickFilter = !display.emptyStateIsSearch && state.quickFilterHidesEverything;
    // Also true on that tab while rows are listed; it only matters once `showsEmptyState` brings
    // up the empty page.
    display.emptyStateIsAllClear =
        state.tab == KillSidebarTab::frozenAndIssues && !display.emptyStateIsSearch && !display.emptyStateIsQuickFilter;
    display.emptySymbol = display.emptyStateIsAllClear ? "checkmark.shield.fill" : "magnifyingglass";
    display.clearSearchTitle = text("Clear Search", "Aramayı Temizle");
    display.showAllTitle = text("Show All", "Tümünü Göster");
    if (display.emptyStateIsQuickFilter) {
        std::string chip;
        // The name comes from the chips filled above, so the message quotes the chip's own wording
        // in the current language.
        for (const auto& [filter, title] : display.chips) {
            if (filter == state.quickFilter) {
                chip = title;
            }
        }
        display.emptyTitle = text("No matching processes found", "Eşleşen süreç bulunamadı");
        display.emptyDetail = text("The quick filter \u201c" + chip + "\u201d hides every process on this tab.",
                                   "\u201c" + chip + "\u201d hızlı filtresi bu sekmedeki tüm süreçleri gizliyor.");
    } else if (display.emptyStateIsSearch) {
        display.emptyTitle = text("No matching processes found", "Eşleşen süreç bulunamadı");
        display.emptyDetail =
            text("The search \u201c" + state.searchQuery + "\u201d hides every process on this tab.",
                 "\u201c" + state.searchQuery + "\u201d araması bu sekmedeki tüm süreçleri gizliyor.");
    } else if (display.emptyStateIsAllClear) {
        display.emptyTitle =
            text("No frozen or crashing apps detected", "Donmuş veya hata vermiş program tespit edilmedi");
        display.emptyDetail =
            text("Switch to Running Apps or press Alt+Super+X to target any window directly with right-click.",
                 "Çalışan Uygulamalar sekmesine geçebilir veya Alt+Super+X ile ekrandaki herhangi bir pencereye sağ "
                 "tıklayıp "
                 "öldürebilirsiniz.");
    } else {
        // Reached on the other tabs when neither the search nor the quick filter is given as the
        // cause.
        display.emptyTitle = text("No matching processes found", "Eşleşen süreç bulunamadı");
        display.emptyDetail = text("Try a different app name or PID.", "Farklı bir uygulama adı veya PID deneyin.");
    }
    return display;
}

} // namespace zorv::app
