// Placeholder until the interface sources land.
