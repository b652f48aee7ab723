// Command line tools.
