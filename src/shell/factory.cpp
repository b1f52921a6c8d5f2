#include "shell/factory.h"

#include <memory>

#include "actors/effects.h"
#include "actors/enemy.h"
#include "actors/zenta.h"
#include "screens/backgrounds.h"
#include "screens/title.h"
#include "world/objlist.h"

void SpawnObject(const std::string& name, double x, double y) {
    if (name == "title") PushObject(std::make_unique<C_title>());
    if (name == "zenta") PushObject(std::make_unique<C_zenta>(x, y));
    if (name == "backimg") PushObject(std::make_unique<C_backimg>());
    if (name == "monoMan") PushObject(std::make_unique<C_monoMan>(x, y));
    if (name == "kurezi") PushObject(std::make_unique<C_hefect>(x, y, C_hefect::kClosing));
}
