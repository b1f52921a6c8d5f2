// The camera: subtracted from world positions when drawing. Set at every stage start.
#pragma once

extern double camX;
extern double camY;
