// The object factory: creates the object a map cell names, at the cell's centre; an unknown
// name creates nothing. It sits at the top of the program because it makes players, things and
// screens alike; the map loader below reaches it through the hook that start-up sets.
#pragma once

#include <string>

void SpawnObject(const std::string& name, double x, double y);
