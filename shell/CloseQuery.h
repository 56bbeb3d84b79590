#pragma once
// The main window's close query: polling stops, then every frame is asked, also after one has
// refused, because each offers its unsaved documents for saving on the way. When closing is refused
// the communication state found is put back, so polling goes on where it was.

#include <functional>
#include <vector>

class IMainWindowServices;

bool QueryClose(IMainWindowServices& window, const std::vector<std::function<bool()>>& framesCanClose);
