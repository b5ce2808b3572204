# The application: every layer built so far. Media and network layers add themselves here.
add_library(vordane_app_libs INTERFACE)
target_link_libraries(vordane_app_libs INTERFACE vordane_battlefield)
