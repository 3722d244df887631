# Setting a global that does not exist ends the run with status 1.
set no_such_global 1
