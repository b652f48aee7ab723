// Game classes register themselves here.
