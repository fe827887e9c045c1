#pragma once

#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ShapedTextCache.hpp"

#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QRegion>
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorv::app {

// Where the card's controls sit inside a row; painting and clicks use the same rectangles.
struct ProcessRowCardGeometry {
    QRectF card;
    QRectF checkBox;
    QRectF icon;
    QRectF killButton;
    QRectF copyButton;
    QRectF revealButton;
    QRectF figures;
    QRectF path;
    // The name line: the name, then the status badge, the leak badge, the two marks and the system
    // badge, each where it is drawn. The line ends before the figures column. The name keeps most of
    // the line: the badges are cut short first, from the last one back, and a badge with no room left
    // is not drawn (its rectangle is empty); only then is the name shortened with an ellipsis.
    QRectF name;
    QRectF statusBadge;
    QRectF leakBadge;
    QRectF autoFreezeMark;
    QRectF guardMark;
    QRectF systemBadge;
    // The name, or a capsule, is drawn shorter than its text (with an ellipsis); its hover text is the
    // whole text then.
    bool nameIsCut = false;
    bool statusBadgeIsCut = false;
    bool leakBadgeIsCut = false;
    // On a narrow card the Kill button shows its symbol alone and the figures column is only as wide
    // as its figures, so the text column keeps room for the name.
    bool killShowsSymbolOnly = false;

    enum class Hit { none, checkBox, copy, reveal, kill };
    Hit hitAt(QPointF point, const ProcessRowCardModel& card) const;
    // The hover text at `point`: the buttons' and marks' own, the whole name or badge text over a
    // shortened one, the full path over the shortened one, the tree figures' breakdown over the
    // figures; none elsewhere.
    std::optional<std::string> tooltipAt(QPointF point, const ProcessRowCardModel& card) const;
};

ProcessRowCardGeometry processRowCardGeometry(const QRectF& rowRect, const ProcessRowCardModel& card);

// Paints one process card per row. The card's display model comes from `cardFor`, which the list
// fills from the view model; the row's hover state comes from the view. Each row's card is drawn once
// into an image and kept with the display model it shows: a repaint whose card shows the same (most
// rows at most refreshes: a figure moved below what the card shows) copies the image instead of
// drawing text and shapes again, and one whose figures alone changed (most of the rest) has its
// figures column drawn again over the kept image.
class ProcessRowCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using CardProvider = std::function<ProcessRowCardModel(int row, bool isHovering)>;

    // A card with its path line, and one without (two lines of text); both with the list's spacing.
    static constexpr int rowHeight = 70;
    static constexpr int rowHeightWithoutPath = 58;
    static constexpr int horizontalInset = 14;
    // Cards narrower than this (the list beside the inspector in a small window) show the Kill button
    // as its symbol alone and fit the figures column to its figures.
    static constexpr int compactCardWidth = 470;

    ProcessRowCardDelegate(CardProvider cardFor, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    ProcessRowCardModel cardAt(int row, bool isHovering) const { return cardFor_(row, isHovering); }

    // How many cards were drawn anew rather than copied from their kept image, since the start.
    std::uint64_t cardsDrawn() const { return cardsDrawn_; }
    // How many kept images had their figures column alone drawn again (the card showed the same
    // otherwise), since the start.
    std::uint64_t figuresDrawn() const { return figuresDrawn_; }

    // Rows whose kept image is dropped once more than this many are kept (the rows scrolled past).
    static constexpr std::size_t keptImages = 400;
    // Drops the kept image of the process `key` (one that left the list). A few such images are kept
    // blank to draw the cards of processes that arrive: a new image's memory is otherwise taken from
    // the system and faulted in page by page for every card drawn anew.
    void forgetCard(std::uint64_t key);
    static constexpr std::size_t spareImages = 4;
    // Whether an image of the process `key` is kept.
    bool keepsCardOf(std::uint64_t key) const { return kept_.contains(key); }

    // A card drawn at a place of the list: its top and height in the list's content (so a place stays
    // where it was when the list scrolls), and the process whose card it was.
    struct DrawnPlace {
        int top = 0;
        int height = 0;
        std::uint64_t key = 0;
    };
    // The places of the last cards drawn that reach into the content from `top` to `bottom`.
    std::vector<DrawnPlace> placesWithin(int top, int bottom) const;
    // The list paints this region of its viewport anew, scrolled by `scrolled`: the places in the
    // stretches of rows it covers are no longer known until cards are drawn, and until `finishPainting` a
    // card that reaches into none of those stretches is not painted (the list asks for every card within
    // the region's bounding box, though all else is clipped away, and such a card still shows what was
    // drawn there).
    void startPainting(const QRegion& region, int scrolled);
    void finishPainting() { painting_.reset(); }
    // Whether the kept image of the process `key` is this card at this size, with or without the ring.
    bool keepsAsShown(std::uint64_t key, const ProcessRowCardModel& card, QSize size, bool hasFocus) const;
    // When the card of the process `key` would be painted at this size and pixel ratio by drawing its
    // figures alone again over the kept image (the rest shows the same): the part of the card, in its
    // own coordinates, that the painting changes. None when the card is drawn whole or not at all.
    std::optional<QRect> figuresToRenew(std::uint64_t key, const ProcessRowCardModel& card, QSize size, bool hasFocus,
                                        qreal pixelRatio) const;

private:
    struct KeptCard {
        ProcessRowCardModel card;
        QSize size;
        bool hasFocus = false;
        qreal pixelRatio = 1;
        QPixmap image;
        QRectF figures; // where its figures column stands, in the card's own coordinates
    };
    // Draws the whole card; gives where its figures column stands.
    QRectF drawCard(QPainter& painter, const QRectF& rect, const ProcessRowCardModel& card, bool hasFocus) const;
    // Whether `card` at this size, ring and pixel ratio is painted by drawing its figures alone over `kept`.
    static bool takesFiguresOnly(const KeptCard& kept, const ProcessRowCardModel& card, QSize size, bool hasFocus,
                                 qreal pixelRatio);
    // Draws the figures of `card` over the kept image of a card that showed the same apart from them.
    void redrawFigures(KeptCard& kept, ProcessRowCardModel card) const;
    // The card's rounded ground, border and keyboard ring: few kinds, each drawn once and copied after
    // (filling a large rounded shape is the dearest part of a card).
    struct Ground {
        QSize size;
        qreal pixelRatio = 1;
        ZorvColor background;
        ZorvColor border;
        double borderWidth = 1;
        bool hasFocus = false;
        bool operator==(const Ground&) const = default;
    };
    const QPixmap& groundFor(const Ground& ground) const;
    // A transparent image of this size and pixel ratio for a card drawn anew: the card's own kept image
    // (`kept`, when there is one) or a spare one when either fits, else a new one.
    QPixmap blankImage(KeptCard* kept, QSize size, qreal pixelRatio) const;
    mutable std::vector<QPixmap> spare_;
    mutable std::vector<std::pair<Ground, QPixmap>> grounds_;
    // The figures' texts, laid out once for each text and font.
    mutable ShapedTextCache figureTexts_;

    CardProvider cardFor_;
    std::vector<QFont> heldFonts_; // see `heldCardFonts`
    mutable std::unordered_map<std::uint64_t, KeptCard> kept_;
    // By the place's top. A card drawn over part of a place takes its place.
    mutable std::map<int, DrawnPlace> places_;
    mutable int tallestPlace_ = 0;
    // The stretches of the viewport being painted (top and bottom), between `startPainting` and
    // `finishPainting`.
    std::optional<std::vector<std::pair<int, int>>> painting_;
    bool paintsInto(const QRect& place) const;
    void recordPlace(const QStyleOptionViewItem& option, std::uint64_t key) const;
    mutable std::uint64_t cardsDrawn_ = 0;
    mutable std::uint64_t figuresDrawn_ = 0;
};

} // namespace zorv::app
