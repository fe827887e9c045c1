#pragma once

namespace zorv::cli {

// Tells a running app that the tool changed the shared state, so it reloads.
void postDataChanged();

} // namespace zorv::cli
