// The languages the program's texts are written in.
#pragma once

namespace kanafix::texts {

enum class Language { English, Japanese };

}  // namespace kanafix::texts
