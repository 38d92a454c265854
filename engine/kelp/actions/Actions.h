#pragma once
// Every action in one include.
#include "kelp/actions/Action.h"
#include "kelp/actions/ActionEase.h"
#include "kelp/actions/ActionInstant.h"
#include "kelp/actions/ActionInterval.h"
#include "kelp/actions/ActionManager.h"
#include "kelp/actions/ActionProgress.h"
#include "kelp/actions/Animation.h"
