#pragma once
// An interface text: the string a label shows, the interface toolkit's text (engine/ui/graphic.h). The
// localisation fills it (UITextCaller, UITextTool).
#include "engine/ui/graphic.h"

using Text = engine::Text;
