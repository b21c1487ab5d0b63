// The batch simulator's front-end hooks.
#pragma once

void install_batch_hooks();
