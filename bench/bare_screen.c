/* The floor of start-up for the start-up benchmark: a bare C program that writes the bytes
   of a file (a program's first screen) to standard output in one write, then waits for a
   key as a full-screen program would. Usage: bare_screen <file>. */
#include <fcntl.h>
#include <unistd.h>

static char bytes[1 << 20];

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 2;
  const ssize_t count = read(fd, bytes, sizeof bytes);
  close(fd);
  if (count <= 0) return 2;
  if (write(1, bytes, (size_t)count) != count) return 1;
  char key;
  return read(0, &key, 1) == 1 ? 0 : 1;
}
