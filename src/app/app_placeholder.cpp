// Defines one global integer with external linkage, set to zero.
int citydrive_app_placeholder = 0;
