// A view that reaches past the model into the store: the rule must refuse it.
#include "model/LauncherModel.h"
#include "config/uXMLConfig.h"
