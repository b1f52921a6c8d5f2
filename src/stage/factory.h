// Creates the object a map cell names, at the cell's centre; an unknown name creates nothing.
#pragma once

#include <string>

void SpawnObject(const std::string& name, double x, double y);
