#pragma once

#include <functional>

// Told that `done` of `all` steps of the work are done (`all` 0 while it is not known yet);
// answers false when the work is to stop. Building a page reports through it, so that an
// export running aside can show how far it has got.
using AsideProgress = std::function<bool(int done, int all)>;
