"use strict";
const events = new EventSource("/events");
events.onmessage = (message) => {
    const game = JSON.parse(message.data);
    document.getElementById("game").textContent =
        `${game.home.name} ${game.home.score} : ${game.guest.score} ${game.guest.name}`;
};
