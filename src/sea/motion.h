// How each kind of fish moves, one tick at a time.
#pragma once

void moveFish();
