// Nothing that a library of the suite keeps at namespace scope may allocate before `main`: memory
// that runs out there ends the program with a signal, before anything can report it. Every object
// of every library is linked in, whether a program uses it or not.

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

bool main_has_begun = false;
int early_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (!main_has_begun) ++early_allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }

int main() {
  main_has_begun = true;
  std::printf("%d allocations before main\n", early_allocations);
  return early_allocations == 0 ? 0 : 1;
}
