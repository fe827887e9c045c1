#pragma once

#include <QWidget>
#include <memory>

namespace zorv::testing {

// The kit's shared suite views from fixture data, in the current language, on the app's ground.

// Version badges, virtual-memory header pills in their colours, the language menu button and picker,
// and both feedback buttons.
std::unique_ptr<QWidget> makeSuiteHeaderSheet();
// The gauge card at a wide and a narrow width.
std::unique_ptr<QWidget> makeGaugeCardSheet();
// The offload banner running, completed and stopped, in the full and the compact layout.
std::unique_ptr<QWidget> makeOffloadBannerSheet();
// The quick-actions strip in the studio bar and the compact layout.
std::unique_ptr<QWidget> makeQuickActionsSheet();
// The version and logs panel with its close action over a log written for the picture.
std::unique_ptr<QWidget> makeVersionAndLogsSheet();
// The feedback sheet with a filled form, a screenshot tile and an error banner.
std::unique_ptr<QWidget> makeFeedbackSheet();

} // namespace zorv::testing
