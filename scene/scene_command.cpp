#include "scene/scene_command.h"
