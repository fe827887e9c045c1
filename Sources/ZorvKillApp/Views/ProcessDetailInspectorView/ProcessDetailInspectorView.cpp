#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessDetailInspectorView.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessHealthBadge.hpp"
#include "ZorvKillApp/Views/ProcessDetailInspectorView/InspectorActionGridModel.hpp"
#include "ZorvKillApp/Views/ProcessIcons/ProcessIconCache.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFlowLayout.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zorv::app {

namespace {

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* label(const std::string& text, const QFont& font, const ZorvColor& colour, QWidget* parent) {
    auto* result = new QLabel(qText(text), parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    result->setPalette(palette);
    return result;
}

QFont monospaced(qreal points, QFont::Weight weight = QFont::Normal) {
    QFont font = zorvSystemFont(points, weight);
    font.setFamily("DejaVu Sans Mono");
    font.setStyleHint(QFont::Monospace);
    return font;
}

// The health capsule as a widget of its own size.
class HealthBadgeWidget final : public QWidget {
public:
    HealthBadgeWidget(ProcessHealthBadge badge, QWidget* parent) : QWidget(parent), badge_(badge) {
        setFixedSize(badge_.sizeHint());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        badge_.paint(painter, {0, 0});
    }

private:
    ProcessHealthBadge badge_;
};

// A painted symbol of the given size.
class SymbolWidget final : public QWidget {
public:
    SymbolWidget(std::string symbol, const ZorvColor& colour, int size, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), colour_(toQColor(colour)) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbolGlyph(painter, QRectF(rect()), symbol_, colour_);
    }

private:
    std::string symbol_;
    QColor colour_;
};

// The process's own icon from the shared cache, drawn at the given size.
class ProcessIconWidget final : public QWidget {
public:
    ProcessIconWidget(const ProcessEntry& process, int size, QWidget* parent)
        : QWidget(parent), image_(ProcessIconCache::shared().icon(process)) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(rect()), image_, QRectF());
    }

private:
    QPixmap image_;
};

// A bold caption on a tinted capsule: the inspector's tags.
class CapsuleTag final : public QWidget {
public:
    CapsuleTag(const std::string& text, const ZorvColor& ink, const ZorvColor& fill, QWidget* parent)
        : QWidget(parent), text_(qText(text)), ink_(toQColor(ink)), fill_(toQColor(fill)) {
        const QFontMetricsF metrics(font_);
        setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 14)),
                     static_cast<int>(std::ceil(metrics.height() + 6)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(ink_);
        painter.setFont(font_);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QFont font_ = zorvSystemFont(11, QFont::Bold);
    QString text_;
    QColor ink_;
    QColor fill_;
};

QWidget* tag(const std::string& text, const ZorvColor& ink, const ZorvColor& fill, QWidget* parent) {
    return new CapsuleTag(text, ink, fill, parent);
}

QWidget* column(int spacing, QVBoxLayout*& layout) {
    auto* widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

} // namespace

ProcessDetailInspectorView::ProcessDetailInspectorView(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("processInspector");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    emptyState_ = buildEmptyState();
    stack_->addWidget(emptyState_);
    scroll_ = new QScrollArea(stack_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    stack_->addWidget(scroll_);
    layout->addWidget(stack_);
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this,
            [this](KillStudioProperty property) { propertyChanged(property); });
    rebuild();
}

void ProcessDetailInspectorView::propertyChanged(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::snapshot:
    case KillStudioProperty::selectedPID:
    case KillStudioProperty::selectedDetail:
    case KillStudioProperty::isLoadingDetail:
    case KillStudioProperty::language:
    case KillStudioProperty::virtualMemorySummary:
        rebuild();
        break;
    default:
        break;
    }
}

QWidget* ProcessDetailInspectorView::buildEmptyState() {
    auto* page = new QWidget(this);
    page->setObjectName("inspectorEmpty");
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->addStretch(1);
    layout->addWidget(new SymbolWidget("cursorarrow.click.2", ZorvProductPalette::deepCrimson.accentColor(), 34, page),
                      0, Qt::AlignHCenter);
    auto* title = label({}, zorvSystemFont(13, QFont::DemiBold), ZorvGlassTokens::textPrimary, page);
    title->setObjectName("emptyTitle");
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* hint = label({}, zorvSystemFont(12), ZorvGlassTokens::textSecondary, page);
    hint->setObjectName("emptyHint");
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch(1);
    return page;
}

void ProcessDetailInspectorView::rebuild() {
    ProcessInspectorInputs inputs;
    inputs.selectedProcess = viewModel_.selectedProcess();
    inputs.selectedDetail = viewModel_.selectedDetail();
    inputs.isLoadingDetail = viewModel_.isLoadingDetail();
    inputs.language = viewModel_.language();
    if (inputs.selectedProcess) {
        const auto& frozen = viewModel_.virtualMemorySummary().frozenPIDs;
        inputs.isFrozenByZorvRAM = std::find(frozen.begin(), frozen.end(), inputs.selectedProcess->pid) != frozen.end();
    }
    display_ = makeProcessInspectorDisplay(inputs);
    emptyState_->findChild<QLabel*>("emptyTitle")->setText(qText(display_.emptyTitle));
    emptyState_->findChild<QLabel*>("emptyHint")->setText(qText(display_.emptyHint));
    if (display_.state == ProcessInspectorState::nothingSelected) {
        stack_->setCurrentWidget(emptyState_);
        return;
    }
    // The cards are made anew from the display; the scroll position stays where the user left it.
    const int scrolled = scroll_->verticalScrollBar()->value();
    QVBoxLayout* cards = nullptr;
    QWidget* content = column(14, cards);
    content->setContentsMargins(14, 14, 14, 14);
    cards->addWidget(headerCard());
    cards->addWidget(actionGridCard());
    cards->addWidget(metricsCard());
    cards->addWidget(pathsCard());
    if (display_.state == ProcessInspectorState::loading) {
        cards->addWidget(loadingCard());
    }
    cards->addStretch(1);
    scroll_->setWidget(content);
    content->setAutoFillBackground(false);
    stack_->setCurrentWidget(scroll_);
    scroll_->verticalScrollBar()->setValue(scrolled);
}

QWidget* ProcessDetailInspectorView::headerCard() {
    const ProcessEntry& process = *display_.process;
    return new ZorvGlassCard(14, 14, [this, &process]() -> QWidget* {
        QVBoxLayout* rows = nullptr;
        QWidget* body = column(10, rows);
        auto* identity = new QHBoxLayout;
        identity->setSpacing(10);
        identity->addWidget(new ProcessIconWidget(process, 36, body));
        QVBoxLayout* names = nullptr;
        QWidget* nameColumn = column(3, names);
        auto* name = label(process.name, zorvSystemFont(13, QFont::DemiBold), ZorvGlassTokens::textPrimary, nameColumn);
        name->setWordWrap(true);
        names->addWidget(name);
        names->addWidget(label(display_.identifiers, monospaced(11), ZorvGlassTokens::textSecondary, nameColumn));
        identity->addWidget(nameColumn, 1);
        rows->addLayout(identity);

        auto* tagsRow = new QWidget(body);
        auto* tags = new ZorvFlowLayout(6, 5, tagsRow);
        tags->addWidget(new HealthBadgeWidget(ProcessHealthBadge(process.healthState, viewModel_.language()), tagsRow));
        constexpr ZorvColor violet = ZorvColor::rgb(169, 139, 255);
        if (display_.frozenTag) {
            tags->addWidget(tag(*display_.frozenTag, violet, violet.withOpacity(0.24), tagsRow));
        }
        if (display_.versionTag) {
            tags->addWidget(
                tag(*display_.versionTag, ZorvGlassTokens::textSecondary, ZorvGlassTokens::surface2, tagsRow));
        }
        if (display_.otherUserTag) {
            tags->addWidget(tag(*display_.otherUserTag, ZorvGlassTokens::warning,
                                ZorvGlassTokens::warning.withOpacity(0.2), tagsRow));
        }
        rows->addWidget(tagsRow);
        if (display_.healthReason) {
            auto* reason = label(*display_.healthReason, zorvSystemFont(12), ZorvGlassTokens::warning, body);
            reason->setWordWrap(true);
            rows->addWidget(reason);
        }
        return body;
    });
}

QWidget* ProcessDetailInspectorView::actionGridCard() {
    const ProcessEntry process = *display_.process;
    const ProcessMenuContext context = processMenuContext(viewModel_, process, *ZorvSuiteAppEnvironment::standard());
    const InspectorActionGrid grid = buildInspectorActionGrid(process, context);
    return new ZorvGlassCard(12, 14, [this, &grid, process]() -> QWidget* {
        QVBoxLayout* rows = nullptr;
        QWidget* body = column(8, rows);
        body->setObjectName("inspectorActions");
        rows->addWidget(label(grid.title, zorvSystemFont(12, QFont::Bold), ZorvGlassTokens::textMuted, body));
        for (std::size_t index = 0; index < grid.rows.size(); ++index) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            for (const InspectorActionButton& action : grid.rows[index]) {
                // The sibling hand-offs wait for their view-model operations.
                if (!isProcessMenuCommandRoutable(action.entry.command)) {
                    continue;
                }
                ZorvButtonStyle style = ZorvGlassButtonStyle{action.style == InspectorActionButton::Style::glassActive};
                if (action.style == InspectorActionButton::Style::primary) {
                    style = ZorvPrimaryButtonStyle{};
                }
                auto* button = new ZorvButton(qText(action.entry.title), style, body);
                button->setEnabled(action.entry.enabled);
                button->setToolTip(qText(action.tooltip));
                button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
                const ProcessMenuEntry entry = action.entry;
                connect(button, &ZorvButton::clicked, this,
                        [this, process, entry] { runProcessMenuEntry(viewModel_, process, entry); });
                row->addWidget(button);
            }
            if (row->count() == 0) {
                delete row;
                continue;
            }
            rows->addLayout(row);
        }
        return body;
    });
}

QWidget* ProcessDetailInspectorView::metricsCard() {
    return new ZorvGlassCard(12, 14, [this]() -> QWidget* {
        QVBoxLayout* rows = nullptr;
        QWidget* body = column(8, rows);
        auto* figures = new QHBoxLayout;
        figures->setSpacing(12);
        for (const auto& metric : display_.metrics) {
            QVBoxLayout* box = nullptr;
            QWidget* boxWidget = column(3, box);
            box->addWidget(label(metric.first, zorvSystemFont(11), ZorvGlassTokens::textMuted, boxWidget));
            box->addWidget(label(metric.second, monospaced(12, QFont::Bold), ZorvGlassTokens::textPrimary, boxWidget));
            figures->addWidget(boxWidget, 1);
        }
        rows->addLayout(figures);
        if (display_.treeLabel && display_.treeFigures) {
            auto* divider = new QWidget(body);
            divider->setFixedHeight(1);
            divider->setAutoFillBackground(true);
            QPalette palette = divider->palette();
            palette.setColor(QPalette::Window, toQColor(ZorvGlassTokens::borderSubtle));
            divider->setPalette(palette);
            rows->addWidget(divider);
            auto* tree = new QHBoxLayout;
            tree->setSpacing(10);
            tree->addWidget(label(*display_.treeLabel, zorvSystemFont(11, QFont::Bold),
                                  ZorvProductPalette::deepCrimson.accentColor(), body));
            tree->addStretch(1);
            tree->addWidget(
                label(*display_.treeFigures, monospaced(11, QFont::Bold), ZorvGlassTokens::textPrimary, body));
            rows->addLayout(tree);
        }
        return body;
    });
}

QWidget* ProcessDetailInspectorView::pathsCard() {
    return new ZorvGlassCard(12, 14, [this]() -> QWidget* {
        QVBoxLayout* rows = nullptr;
        QWidget* body = column(9, rows);
        rows->addWidget(label(display_.pathsTitle, zorvSystemFont(12, QFont::Bold), ZorvGlassTokens::textMuted, body));
        for (const auto& block : display_.pathBlocks) {
            rows->addWidget(pathBlock(block));
        }
        if (display_.bundleIdentifier) {
            auto* row = new QHBoxLayout;
            row->addWidget(label("Bundle ID:", zorvSystemFont(11, QFont::Bold), ZorvGlassTokens::textMuted, body));
            auto* id = label(*display_.bundleIdentifier, monospaced(11), ZorvGlassTokens::textSecondary, body);
            id->setTextInteractionFlags(Qt::TextSelectableByMouse);
            row->addWidget(id, 1);
            rows->addLayout(row);
        }
        if (display_.parentLink) {
            auto* row = new QHBoxLayout;
            row->addWidget(label(viewModel_.t("Parent:", "Üst Süreç:"), zorvSystemFont(11, QFont::Bold),
                                 ZorvGlassTokens::textMuted, body));
            auto* link = new QToolButton(body);
            link->setText(qText(*display_.parentLink + " ↗"));
            link->setAutoRaise(true);
            link->setFont(zorvSystemFont(11, QFont::DemiBold));
            QPalette palette = link->palette();
            palette.setColor(QPalette::ButtonText, toQColor(ZorvProductPalette::deepCrimson.accentColor()));
            link->setPalette(palette);
            const std::int32_t parent = *display_.parentPID;
            connect(link, &QToolButton::clicked, this, [this, parent] { viewModel_.jumpToProcess(parent); });
            row->addWidget(link);
            row->addStretch(1);
            rows->addLayout(row);
        }
        return body;
    });
}

QWidget* ProcessDetailInspectorView::pathBlock(const ProcessInspectorPathBlock& block) {
    QVBoxLayout* rows = nullptr;
    QWidget* body = column(3, rows);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(label(block.title, zorvSystemFont(11, QFont::Bold), ZorvGlassTokens::textSecondary, body));
    header->addStretch(1);
    const std::string path = block.path;
    auto addButton = [this, body, header](const char* symbol, const std::string& tooltip, auto onClick) {
        auto* button = new QToolButton(body);
        button->setAutoRaise(true);
        button->setToolTip(qText(tooltip));
        auto* glyph = new SymbolWidget(symbol, ZorvGlassTokens::textSecondary, 11, button);
        glyph->move(4, 4);
        button->setFixedSize(19, 19);
        connect(button, &QToolButton::clicked, this, onClick);
        header->addWidget(button);
    };
    addButton("doc.on.doc", viewModel_.t("Copy path", "Yolu kopyala"), [this, path] { viewModel_.copyPath(path); });
    addButton("folder", viewModel_.t("Reveal in Finder", "Finder'da Göster"),
              [this, path] { viewModel_.revealPathInFinder(path); });
    addButton("terminal", viewModel_.t("Open folder in Terminal", "Klasörü Terminal'de Aç"),
              [this, path] { viewModel_.openFolderInTerminal(path); });
    rows->addLayout(header);
    auto* text = label(path, monospaced(10.5), ZorvGlassTokens::textMuted, body);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addWidget(text);
    return body;
}

QWidget* ProcessDetailInspectorView::loadingCard() {
    return new ZorvGlassCard(16, 14, [this]() -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName("inspectorLoading");
        auto* row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new SymbolWidget("arrow.clockwise", ZorvGlassTokens::textSecondary, 14, body));
        row->addWidget(label(display_.loadingText, zorvSystemFont(12), ZorvGlassTokens::textSecondary, body), 1);
        return body;
    });
}

} // namespace zorv::app
