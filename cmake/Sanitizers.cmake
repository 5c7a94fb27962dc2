# -DSANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer.
option(SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(SANITIZE)
  # Without the vptr check: the program exports libstdc++'s template code for its main-window module,
  # and JavaScriptCore, built without the sanitizer, then releases its own std::shared_ptr objects
  # through the checked copy, which cannot read their type and reports them (seen in the print dialog).
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
