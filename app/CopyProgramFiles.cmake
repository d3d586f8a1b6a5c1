# Copies the shared libraries and resource modules of the build's output
# folder (FROM) into the program folder (TO).
file(GLOB files ${FROM}/*.so ${FROM}/*.so.* ${FROM}/*.dll)
foreach(f IN LISTS files)
  file(COPY ${f} DESTINATION ${TO})
endforeach()
