// Widgets and actions made as children of a Qt parent.
#pragma once

#include <memory>
#include <utility>

namespace kanafix::ui::qt {

// A widget owned by its Qt parent from the moment it is made.
template <typename Widget, typename... Args>
Widget* MakeChild(Args&&... args) {
    return std::make_unique<Widget>(std::forward<Args>(args)...).release();
}

}  // namespace kanafix::ui::qt
