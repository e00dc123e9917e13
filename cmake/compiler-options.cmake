# Warnings for every target of the project; sanitizers for the test build.
add_compile_options(-Wall -Wextra -Wpedantic)
if(QUELBIX_WERROR)
  add_compile_options(-Werror)
endif()
if(QUELBIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
