// The tour of every page of setup and every dialog of the remover, for the packager's guide.
#pragma once
#include "demo_steps.h"
#include "game_tables.h"

bool RunTour(const GameTables& tables, Shots* shots);
