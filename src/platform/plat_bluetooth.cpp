// Bluetooth seam: BlueZ on the board, a stand-in adapter described by a file on the host.
// Called from any thread (the factory test task, the callers of the pairing identity);
// s_mutex guards the stand-in's description and its descriptor table and is never held
// while a real BlueZ call runs.
#include "platform/plat_bluetooth.h"

#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_fs.h"

namespace {

constexpr char s_kDescription[] = "/dev/hci0";
constexpr int s_kDevId = 0;
constexpr int8_t s_kDefaultRssi = -40;
constexpr uint8_t s_kRfcommChannel = 1;
// Connection handles of the peers: the first peer's handle, then one more per peer.
constexpr uint16_t s_kFirstHandle = 0x0040;

// One remote device from a "peer" statement. Its position in Adapter::peers fixes its connection
// handle, so the order of the statements matters.
struct Peer {
  bdaddr_t address{};
  std::vector<std::optional<int8_t>> rssi;  // empty optional: a failing read
  // Index of the next scripted reading. It stops at rssi.size(), and the last reading then
  // repeats.
  size_t nextRssi = 0;
  bool bEcho = false;
};

struct Adapter {
  bdaddr_t address{};
  // Raises the HCI_RAW flag in the device list and device info, and leaves the address in
  // HCIGETDEVINFO all zero.
  bool bRaw = false;
  std::vector<Peer> peers;
};

// Kind decides which calls a descriptor accepts: Hci and Device take the HCI requests, only Device
// can read the adapter address or RSSI, and only Rfcomm can connect, write and receive.
enum class Kind { Hci, Device, Rfcomm };

struct Socket {
  Kind kind = Kind::Hci;
  bool bConnected = false;
  bdaddr_t peer{};
  std::deque<uint8_t> inbound;  // what the peer sent back
};

std::mutex s_mutex;
// Kept so that an unchanged file does not cause a new parse, which would set every peer's nextRssi
// back to 0.
std::string s_text;  // text of the description the adapter was read from
std::optional<Adapter> s_adapter;
std::map<int, std::shared_ptr<Socket>> s_sockets;

// bachk rejects malformed text first, so pAddr is written only for a well-formed address.
bool s_bParseAddress(const std::string& text, bdaddr_t* pAddr) {
  return bachk(text.c_str()) == 0 && str2ba(text.c_str(), pAddr) == 0;
}

// One "peer" statement after its keyword.
bool s_bParsePeer(std::istringstream& words, Peer* pPeer) {
  std::string word;
  if (!(words >> word) || !s_bParseAddress(word, &pPeer->address)) return false;
  // Options may follow in any order, and unknown words are skipped. A repeated "rssi" appends to
  // the readings already collected.
  while (words >> word) {
    if (word == "echo") {
      pPeer->bEcho = true;
    } else if (word == "rssi" && (words >> word)) {
      std::istringstream values(word);
      std::string value;
      while (std::getline(values, value, ',')) {
        if (value == "fail") {
          pPeer->rssi.emplace_back();
        } else {
          const long n = std::strtol(value.c_str(), nullptr, 10);
          // Clamped to the int8_t range before the cast, so 200 becomes 127 instead of wrapping to
          // -56. Text that is not a number reads as 0.
          pPeer->rssi.emplace_back(static_cast<int8_t>(n < -128 ? -128 : (n > 127 ? 127 : n)));
        }
      }
    }
  }
  return true;
}

// Builds a fresh Adapter line by line. Unknown keywords are ignored and a later valid "address"
// replaces an earlier one.
Adapter s_parse(const std::string& text) {
  Adapter adapter;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Cuts the line at the first '#', so a remark can follow a statement. A line that is only a
    // remark then has no keyword and is skipped.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword)) continue;
    if (keyword == "address") {
      std::string value;
      if (words >> value) s_bParseAddress(value, &adapter.address);
    } else if (keyword == "raw") {
      adapter.bRaw = true;
    } else if (keyword == "peer") {
      Peer peer;
      // A peer whose address does not parse is dropped and takes no handle, so the peers after it
      // move down by one.
      if (s_bParsePeer(words, &peer)) adapter.peers.push_back(std::move(peer));
    }
  }
  return adapter;
}

// The adapter as the description file now says (under s_mutex); none without the file.
Adapter* s_pAdapter() {
  std::ifstream file(PLAT_sResolve(s_kDescription));
  if (!file) {
    s_adapter.reset();
    s_text.clear();
    return nullptr;
  }
  std::ostringstream text;
  text << file.rdbuf();
  // Reparse only when the text differs. That replaces the whole peer list, so Adapter and Peer
  // pointers from an earlier call must not be kept past the lock.
  if (!s_adapter || text.str() != s_text) {
    s_text = text.str();
    s_adapter = s_parse(s_text);
  }
  return &*s_adapter;
}

// The first match wins: if two peers share an address, the second is still listed as a connection
// but is not found by address.
Peer* s_pPeer(Adapter* pAdapter, const bdaddr_t& address) {
  for (Peer& peer : pAdapter->peers) {
    if (bacmp(&peer.address, &address) == 0) return &peer;
  }
  return nullptr;
}

int s_iFail(int error) {
  errno = error;
  return -1;
}

// A descriptor for a stand-in socket (under s_mutex); an eventfd holds its number.
int s_iAttach(Kind kind) {
  // A real kernel descriptor keeps the number from clashing with any other open file in the
  // process. When eventfd fails, its own errno reaches the caller.
  const int fd = eventfd(0, EFD_CLOEXEC);
  if (fd < 0) return -1;
  auto pSocket = std::make_shared<Socket>();
  pSocket->kind = kind;
  s_sockets[fd] = std::move(pSocket);
  return fd;
}

std::shared_ptr<Socket> s_socket(int fd) {
  auto it = s_sockets.find(fd);
  return it == s_sockets.end() ? nullptr : it->second;
}

// The handle comes from the peer's offset in the vector, so peer must refer to an element of
// adapter.peers and not to a copy. The third peer gets 0x0040 + 2 = 0x0042.
uint16_t s_u16Handle(const Adapter& adapter, const Peer& peer) {
  return static_cast<uint16_t>(s_kFirstHandle + (&peer - adapter.peers.data()));
}

void s_vConnInfo(const Adapter& adapter, const Peer& peer, hci_conn_info* pInfo) {
  std::memset(pInfo, 0, sizeof *pInfo);
  pInfo->handle = s_u16Handle(adapter, peer);
  bacpy(&pInfo->bdaddr, &peer.address);
  pInfo->type = ACL_LINK;
  pInfo->out = 1;
  pInfo->state = 1;  // connected
}

// The HCI requests (under s_mutex).
int s_iHciIoctl(Adapter* pAdapter, unsigned long request, void* pArg) {
  if (pArg == nullptr) return s_iFail(EFAULT);
  switch (request) {
    case HCIGETDEVLIST: {
      auto* pList = static_cast<hci_dev_list_req*>(pArg);
      // dev_num is the caller's room on entry and the number of entries filled on return, so at
      // least one entry is required.
      if (pList->dev_num == 0) return s_iFail(EINVAL);
      pList->dev_num = 1;
      pList->dev_req[0].dev_id = s_kDevId;
      pList->dev_req[0].dev_opt = (1u << HCI_UP) | (1u << HCI_RUNNING) | (pAdapter->bRaw ? 1u << HCI_RAW : 0u);
      return 0;
    }
    case HCIGETDEVINFO: {
      auto* pInfo = static_cast<hci_dev_info*>(pArg);
      if (pInfo->dev_id != s_kDevId) return s_iFail(ENODEV);
      std::memset(pInfo, 0, sizeof *pInfo);
      // The memset has just cleared the caller's dev_id, so it is written again.
      pInfo->dev_id = s_kDevId;
      std::strcpy(pInfo->name, "hci0");
      if (!pAdapter->bRaw) bacpy(&pInfo->bdaddr, &pAdapter->address);
      pInfo->flags = (1u << HCI_UP) | (1u << HCI_RUNNING) | (pAdapter->bRaw ? 1u << HCI_RAW : 0u);
      return 0;
    }
    case HCIGETCONNLIST: {
      auto* pList = static_cast<hci_conn_list_req*>(pArg);
      if (pList->dev_id != s_kDevId) return s_iFail(ENODEV);
      // conn_num carries the capacity in and the count out. With room for 2 and three peers, the
      // first two are reported and conn_num stays 2.
      const size_t nRoom = pList->conn_num;
      size_t n = 0;
      for (const Peer& peer : pAdapter->peers) {
        if (n == nRoom) break;
        s_vConnInfo(*pAdapter, peer, &pList->conn_info[n++]);
      }
      pList->conn_num = static_cast<uint16_t>(n);
      return 0;
    }
    case HCIGETCONNINFO: {
      auto* pReq = static_cast<hci_conn_info_req*>(pArg);
      const Peer* pPeer = s_pPeer(pAdapter, pReq->bdaddr);
      if (pPeer == nullptr || pReq->type != ACL_LINK) return s_iFail(ENOENT);
      // The reply goes into the array that trails the request, so the caller must allocate room
      // for one hci_conn_info behind the header.
      s_vConnInfo(*pAdapter, *pPeer, &pReq->conn_info[0]);
      return 0;
    }
    default: return s_iFail(EINVAL);
  }
}

}  // namespace

namespace {
// The choice of library, made at the first use: -1 not yet, else 0 stand-in, 1 BlueZ.
std::atomic<int> s_nBlueZ{-1};
}  // namespace

bool PLAT_BT_bUsesBlueZ() {
  int n = s_nBlueZ.load();
  if (n < 0) {
    const char* pc = std::getenv("UNIT_BLUETOOTH");
    n = !PLAT_bIsHost() || (pc != nullptr && std::strcmp(pc, "bluez") == 0) ? 1 : 0;
    s_nBlueZ.store(n);
  }
  return n == 1;
}

// Only the choice is forgotten: entries in s_sockets stay, so descriptors should be closed before
// the choice changes.
void PLAT_BT_vForgetChoiceForTests() { s_nBlueZ.store(-1); }

int PLAT_BT_iSocket(int domain, int type, int protocol) {
  if (PLAT_BT_bUsesBlueZ()) return ::socket(domain, type, protocol);
  std::lock_guard<std::mutex> lock(s_mutex);
  if (domain != AF_BLUETOOTH || s_pAdapter() == nullptr) return s_iFail(EAFNOSUPPORT);
  // Linux lets these flags be or-ed into the type, so they are removed before comparing:
  // SOCK_STREAM | SOCK_CLOEXEC still counts as SOCK_STREAM.
  const int baseType = type & ~(SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (baseType == SOCK_RAW && protocol == BTPROTO_HCI) return s_iAttach(Kind::Hci);
  if (baseType == SOCK_STREAM && protocol == BTPROTO_RFCOMM) return s_iAttach(Kind::Rfcomm);
  return s_iFail(EPROTONOSUPPORT);
}

int PLAT_BT_iIoctl(int fd, unsigned long request, void* pArg) {
  if (PLAT_BT_bUsesBlueZ()) return ::ioctl(fd, request, pArg);
  std::lock_guard<std::mutex> lock(s_mutex);
  const auto pSocket = s_socket(fd);
  if (!pSocket) return s_iFail(EBADF);
  if (pSocket->kind == Kind::Rfcomm) return s_iFail(ENOTTY);
  Adapter* pAdapter = s_pAdapter();
  if (pAdapter == nullptr) return s_iFail(ENODEV);  // the adapter went away
  return s_iHciIoctl(pAdapter, request, pArg);
}

int PLAT_BT_iConnect(int fd, const struct sockaddr* pAddr, socklen_t len) {
  if (PLAT_BT_bUsesBlueZ()) return ::connect(fd, pAddr, len);
  std::lock_guard<std::mutex> lock(s_mutex);
  const auto pSocket = s_socket(fd);
  if (!pSocket) return s_iFail(EBADF);
  if (pSocket->kind != Kind::Rfcomm) return s_iFail(EOPNOTSUPP);
  if (pSocket->bConnected) return s_iFail(EISCONN);
  if (pAddr == nullptr || len < static_cast<socklen_t>(sizeof(sockaddr_rc))) return s_iFail(EINVAL);
  sockaddr_rc target{};
  // Copied into a local sockaddr_rc, so the fields are read without relying on the alignment or
  // real type behind pAddr.
  std::memcpy(&target, pAddr, sizeof target);
  if (target.rc_family != AF_BLUETOOTH) return s_iFail(EAFNOSUPPORT);
  Adapter* pAdapter = s_pAdapter();
  if (pAdapter == nullptr || s_pPeer(pAdapter, target.rc_bdaddr) == nullptr) return s_iFail(EHOSTDOWN);
  if (target.rc_channel != s_kRfcommChannel) return s_iFail(ECONNREFUSED);
  // Set only after every check has passed, so a refused connect leaves the socket unconnected and
  // it can be tried again.
  pSocket->bConnected = true;
  bacpy(&pSocket->peer, &target.rc_bdaddr);
  return 0;
}

ssize_t PLAT_BT_write(int fd, const void* pBuf, size_t n) {
  if (PLAT_BT_bUsesBlueZ()) return ::write(fd, pBuf, n);
  std::lock_guard<std::mutex> lock(s_mutex);
  const auto pSocket = s_socket(fd);
  if (!pSocket) return s_iFail(EBADF);
  if (pSocket->kind != Kind::Rfcomm || !pSocket->bConnected) return s_iFail(ENOTCONN);
  Adapter* pAdapter = s_pAdapter();
  const Peer* pPeer = pAdapter == nullptr ? nullptr : s_pPeer(pAdapter, pSocket->peer);
  if (pPeer == nullptr) return s_iFail(ECONNRESET);  // the peer left
  // Echoed bytes are queued on this same socket for PLAT_BT_recv. Without echo the data is
  // dropped, yet the full length is still reported as written.
  if (pPeer->bEcho) {
    const auto* pu8 = static_cast<const uint8_t*>(pBuf);
    pSocket->inbound.insert(pSocket->inbound.end(), pu8, pu8 + n);
  }
  return static_cast<ssize_t>(n);
}

ssize_t PLAT_BT_recv(int fd, void* pBuf, size_t n, int flags) {
  if (PLAT_BT_bUsesBlueZ()) return ::recv(fd, pBuf, n, flags);
  std::lock_guard<std::mutex> lock(s_mutex);
  const auto pSocket = s_socket(fd);
  if (!pSocket) return s_iFail(EBADF);
  if (pSocket->kind != Kind::Rfcomm || !pSocket->bConnected) return s_iFail(ENOTCONN);
  // The stand-in never blocks: a peer that has sent nothing reads as nothing yet.
  if (pSocket->inbound.empty()) return s_iFail(EAGAIN);
  size_t nTaken = 0;
  auto* pu8 = static_cast<uint8_t*>(pBuf);
  // Hands over at most n bytes and keeps the rest in order: after a 5-byte echo, reads of 3 return
  // 3 and then 2.
  while (nTaken < n && !pSocket->inbound.empty()) {
    pu8[nTaken++] = pSocket->inbound.front();
    pSocket->inbound.pop_front();
  }
  return static_cast<ssize_t>(nTaken);
}

int PLAT_BT_iClose(int fd) {
  if (PLAT_BT_bUsesBlueZ()) return ::close(fd);
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    // The entry goes before the descriptor is closed. Once closed, the kernel may give the same
    // number to another thread's s_iAttach, and a late erase would remove that new socket.
    if (s_sockets.erase(fd) == 0) return s_iFail(EBADF);
  }
  return ::close(fd);
}

int PLAT_BT_hci_for_each_dev(int flag, int (*func)(int s, int dev_id, long arg), long arg) {
  if (PLAT_BT_bUsesBlueZ()) return hci_for_each_dev(flag, func, arg);
  int s = -1;
  uint32_t u32Options = 0;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    Adapter* pAdapter = s_pAdapter();
    if (pAdapter == nullptr) return s_iFail(EAFNOSUPPORT);
    s = s_iAttach(Kind::Hci);
    if (s < 0) return -1;
    u32Options = (1u << HCI_UP) | (1u << HCI_RUNNING) | (pAdapter->bRaw ? 1u << HCI_RAW : 0u);
  }
  // The callback makes its own calls on the socket: the lock is not held while it runs.
  int devId = -1;
  // The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
  // count, is undefined. A null func accepts the device on its flag alone; otherwise a nonzero
  // return selects it.
  if (flag >= 0 && flag < 32 && (u32Options & (1u << flag)) != 0 && (func == nullptr || func(s, s_kDevId, arg) != 0)) {
    devId = s_kDevId;
  }
  PLAT_BT_iClose(s);
  // Set after the close, so that nothing the close does to errno can replace it.
  if (devId < 0) errno = ENODEV;
  return devId;
}

int PLAT_BT_hci_open_dev(int dev_id) {
  if (PLAT_BT_bUsesBlueZ()) return hci_open_dev(dev_id);
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_pAdapter() == nullptr) return s_iFail(EAFNOSUPPORT);
  if (dev_id != s_kDevId) return s_iFail(ENODEV);
  return s_iAttach(Kind::Device);
}

int PLAT_BT_hci_close_dev(int dd) {
  if (PLAT_BT_bUsesBlueZ()) return hci_close_dev(dd);
  return PLAT_BT_iClose(dd);
}

int PLAT_BT_hci_read_bd_addr(int dd, bdaddr_t* pAddr, int to) {
  if (PLAT_BT_bUsesBlueZ()) return hci_read_bd_addr(dd, pAddr, to);
  std::lock_guard<std::mutex> lock(s_mutex);
  const auto pSocket = s_socket(dd);
  if (!pSocket || pSocket->kind != Kind::Device) return s_iFail(EBADF);
  Adapter* pAdapter = s_pAdapter();
  if (pAdapter == nullptr) return s_iFail(ENODEV);
  bacpy(pAddr, &pAdapter->address);
  return 0;
}

int PLAT_BT_hci_read_rssi(int dd, uint16_t handle, int8_t* pRssi, int to) {
  if (PLAT_BT_bUsesBlueZ()) return hci_read_rssi(dd, handle, pRssi, to);
  std::lock_guard<std::mutex> lock(s_mutex);
  const auto pSocket = s_socket(dd);
  if (!pSocket || pSocket->kind != Kind::Device) return s_iFail(EBADF);
  Adapter* pAdapter = s_pAdapter();
  if (pAdapter == nullptr) return s_iFail(ENODEV);
  // Reverses s_u16Handle: 0x0041 gives index 1. A handle below the first one is refused by the
  // next test before the index is used.
  const size_t index = static_cast<size_t>(handle - s_kFirstHandle);
  if (handle < s_kFirstHandle || index >= pAdapter->peers.size()) return s_iFail(EIO);
  Peer& peer = pAdapter->peers[index];
  std::optional<int8_t> reading = s_kDefaultRssi;
  if (!peer.rssi.empty()) {
    // With "rssi -50,fail,-60" successive reads give -50, EIO, -60 and then -60 again, since the
    // index is held to the last entry. A failing entry is used up like any other.
    reading = peer.rssi[std::min(peer.nextRssi, peer.rssi.size() - 1)];
    if (peer.nextRssi < peer.rssi.size()) ++peer.nextRssi;
  }
  if (!reading) return s_iFail(EIO);
  *pRssi = *reading;
  return 0;
}
