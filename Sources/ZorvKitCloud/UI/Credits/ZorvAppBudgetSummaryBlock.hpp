#pragma once

#include "ZorvKitCloud/UI/Credits/ZorvBudgetSummaryPresentation.hpp"

#include <QWidget>

namespace zorv {

// One ratio as a thin bar, 5 points high: a track in `surface2` and a fill in the tint.
class ZorvCompactProgressBar : public QWidget {
    Q_OBJECT
public:
    ZorvCompactProgressBar(double ratio, ZorvColor tint, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {120, 5}; }
    double ratio() const { return ratio_; }
    ZorvColor tint() const { return tint_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double ratio_;
    ZorvColor tint_;
};

// The current app's spending against its caps and the account's budget warnings, drawn from its
// model; rebuilt by the embedding view whenever the store changes.
class ZorvAppBudgetSummaryBlock : public QWidget {
    Q_OBJECT
public:
    explicit ZorvAppBudgetSummaryBlock(const ZorvBudgetSummaryModel& model, QWidget* parent = nullptr);
    const ZorvBudgetSummaryModel& model() const { return model_; }

private:
    ZorvBudgetSummaryModel model_;
};

} // namespace zorv
