// The application-wide filter that hands every key-down to the
// pre-translation of the dialog window it is bound for, as the Windows
// message loop does before the dialog manager sees the key.
#pragma once

namespace kanafix::ui::qt {

// Installs the filter on the application once (nothing without one).
void EnsureKeyPreTranslator();

}  // namespace kanafix::ui::qt
